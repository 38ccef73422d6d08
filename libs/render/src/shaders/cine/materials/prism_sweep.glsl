// Prism sweep: the emission walks through a neon prism along the part's uv, one turn per four
// beats; unlit surfaces stay black and only the light is recoloured, at its own level.
vec4 mat_prism_sweep(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band) {
    float level = max(emis.r, max(emis.g, emis.b));
    float h = fract(uv.x * 0.5 + uv.y * 0.25 + beat * 0.25);
    vec3 prism = clamp(abs(fract(vec3(h, h + 0.6667, h + 0.3333)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    return vec4(color - emis + prism * level, alpha);
}
