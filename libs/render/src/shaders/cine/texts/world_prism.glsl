// World pass "prism". Stand-ins of its interface until the world program is written.

#ifdef vs_prism
void main() { gl_Position = vec4(0.0, 0.0, 2.0, 1.0) + elems.rows[elem_at(0.0)].a * 0.0; }
#endif

#ifdef fs_prism
layout(location = 0) out vec4 out_color;

void main() { out_color = vec4(0.0); }
#endif
