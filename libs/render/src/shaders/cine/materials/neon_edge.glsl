// Neon edge: light gathers on the uv borders of each tile and the tile faces go dark, so a tiled
// surface reads as glowing seams; the bass widens the seam a little, without flashing on and off.
vec4 mat_neon_edge(vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band) {
    vec2 f = abs(fract(uv) - 0.5);
    float d = 0.5 - max(f.x, f.y);
    float w = 0.04 + 0.04 * clamp(band.x, 0.0, 1.0);
    float seam = 1.0 - smoothstep(0.0, w, d);
    return vec4(color - emis * (1.0 - seam) + emis * seam * 0.6, alpha);
}
