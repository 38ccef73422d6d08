// ---------------------------------------------------------------- materials (generated)
// Neon edge: light gathers on the uv borders of each tile and the tile faces go dark, so a tiled
// surface reads as glowing seams; the bass widens the seam a little, without flashing on and off.
vec4 mat_neon_edge(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band) {
    vec2 f = abs(fract(uv) - 0.5);
    float d = 0.5 - max(f.x, f.y);
    float w = 0.04 + 0.04 * clamp(band.x, 0.0, 1.0);
    float seam = 1.0 - smoothstep(0.0, w, d);
    return vec4(color - emis * (1.0 - seam) + emis * seam * 0.6, alpha);
}
// Prism sweep: the emission walks through a neon prism along the part's uv, one turn per four
// beats; unlit surfaces stay black and only the light is recoloured, at its own level.
vec4 mat_prism_sweep(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band) {
    float level = max(emis.r, max(emis.g, emis.b));
    float h = fract(uv.x * 0.5 + uv.y * 0.25 + beat * 0.25);
    vec3 prism = clamp(abs(fract(vec3(h, h + 0.6667, h + 0.3333)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    return vec4(color - emis + prism * level, alpha);
}
vec4 sv_material(uint id, vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band) {
    switch (id) {
        case 1u: { return mat_neon_edge(color, alpha, emis, uv, time, beat, band); }
        case 2u: { return mat_prism_sweep(color, alpha, emis, uv, time, beat, band); }
        default: { return vec4(color, alpha); }
    }
}
