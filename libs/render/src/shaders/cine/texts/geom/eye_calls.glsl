// The eye program's fold and socket, which the model placement and shading call; the module
// joins the eye text after this one.

struct Lid {
  vec3 pos;
  vec3 normal;
};
Lid eye_lid(uint face, vec3 p, vec3 n);
float eye_socket(uint face, vec3 p);
