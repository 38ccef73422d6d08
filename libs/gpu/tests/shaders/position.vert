#version 450
// Positions from a vertex buffer, moved right by 1 per instance.
layout(location = 0) in vec2 position;

void main() { gl_Position = vec4(position + vec2(float(gl_InstanceIndex), 0.0), 0.0, 1.0); }
