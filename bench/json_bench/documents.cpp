/*
 * Makes the benchmark documents from index arithmetic, with no random source or input file. Each
 * function builds its text inside a local static on the first call and returns a reference to that
 * one string afterwards. The building loops test the size first and then append a whole element,
 * and the closing brackets come last, so the text stays valid JSON.
 */
#include "documents.hpp"

#include <fmt/format.h>

namespace bench {
namespace {

// A floor and not a cap: the size is tested before an element is added, so a text ends somewhat
// past 1,048,576 bytes.
constexpr std::size_t kDocumentBytes = 1u << 20;

}  // namespace

const std::string& scene_text() {
  static const std::string text = [] {
    std::string out = R"({"name":"bench","palette":["#000000","#ffffff","#35e0ff","#ff3d9a"],"seed":42,)"
                      R"("camera":{"mode":"orbit","distance":12.5,"fov":55,"target":[0,1.5,0],"shots":[)";
    for (int i = 0; i < 32; ++i)
      out += fmt::format(R"({}{{"lens":{},"zoom":1.25,"frame":[0.1,{},-0.25],"look":{}}})", i ? "," : "", 24 + i,
                         i * 0.125, i % 4);
    out += R"(]},"elements":[)";
    for (int i = 0; out.size() < kDocumentBytes; ++i) {
      if (i) out += ",";
      const float x = static_cast<float>(i % 97) * 0.37f, y = static_cast<float>(i % 13) * 1.5f;
      if (i % 5 == 4) {
        out += fmt::format(R"({{"type":"text","text":"caption number {} \u00e9\n","transform":{{"pos":[{},{},-3.0],)"
                           R"("rot":[0,90,0],"scale":0.5}},"size":{},"glow":true}})",
                           i, x, y, 1.0f + static_cast<float>(i % 7));
      } else {
        out += fmt::format(R"({{"type":"model","src":"models/piece_{}.glb","transform":{{"pos":[{},{},{}],)"
                           R"("rot":[0,{},0],"scale":{}}},"color":{},"react":[{{"signal":"kick","amount":0.35}},)"
                           R"({{"signal":{{"level":null}},"amount":1e-2,"decay":0.125}}]}})",
                           i, x, y, -x, i % 360, 0.75f + static_cast<float>(i % 3), i % 4);
      }
    }
    out += "]}";
    return out;
  }();
  return text;
}

const std::string& mesh_text() {
  static const std::string text = [] {
    std::string out = R"({"meshes":[)";
    for (int m = 0; out.size() < kDocumentBytes; ++m) {
      if (m) out += ",";
      constexpr int kVertices = 256;
      out += fmt::format(R"({{"name":"mesh_{}","positions":[)", m);
      for (int v = 0; v < kVertices * 3; ++v) {
        // The remainder runs from 0 to 20010, so p lies between -10 and about 10.07; v = 1, m = 0
        // gives 7919 / 997 - 10, about -2.06.
        const float p = static_cast<float>((v * 7919 + m * 104729) % 20011) / 997.0f - 10.0f;
        out += fmt::format("{}{}", v ? "," : "", p);
      }
      out += R"(],"normals":[)";
      for (int v = 0; v < kVertices * 3; ++v) {
        const float n = static_cast<float>((v * 31 + m) % 2001) / 1000.0f - 1.0f;
        out += fmt::format("{}{}", v ? "," : "", n);
      }
      out += R"(],"indices":[)";
      for (int t = 0; t < kVertices * 2 * 3; ++t) out += fmt::format("{}{}", t ? "," : "", (t * 13 + m) % kVertices);
      out += "]}";
    }
    out += "]}";
    return out;
  }();
  return text;
}

}  // namespace bench
