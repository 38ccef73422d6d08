// Material snippets of the cinematic programs, assembled: none shipped yet, so every id keeps its colour.
vec4 sv_material(uint id, vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band) {
    switch (id) {
        default: { return vec4(color, alpha); }
    }
}
