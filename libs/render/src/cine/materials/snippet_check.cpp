#include "render/detail/cine/materials/snippet_check.hpp"

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <shaderc/shaderc.hpp>
#include <spirv-tools/libspirv.hpp>

#include <array>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace render::cine::materials {

namespace {

constexpr std::string_view kContract =
    "(color: vec3, alpha: float, emis: vec3, uv: vec2, time: float, beat: float, band: vec4) -> vec4";
// Component counts of the contract's parameters, all of 32-bit floats.
constexpr std::array<int, 7> kParameters = {3, 1, 3, 2, 1, 1, 4};

// The source inside a fragment shader of its own; `#line 1` makes the
// diagnostics count the source's own lines.
std::string wrapped(std::string_view source) {
  return fmt::format("#version 450\n#line 1\n{}\nvoid main() {{}}\n", source);
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  return std::string(text);
}

// glslang keeps its tables of built-ins while any user holds it; each
// shaderc compiler holds it for its life. One hold for the process keeps the
// tables from being rebuilt for every snippet.
void initialise_glslang() {
  static const bool initialised = glslang::InitializeProcess();
  (void)initialised;
}

std::optional<std::string> compile_wrapped(const std::string& file, const std::string& text) {
  initialise_glslang();
  const shaderc::Compiler compiler;
  shaderc::CompileOptions options;
  options.SetSourceLanguage(shaderc_source_language_glsl);
  options.SetTargetEnvironment(shaderc_target_env_vulkan, shaderc_env_version_vulkan_1_3);
  const auto result = compiler.CompileGlslToSpv(text, shaderc_fragment_shader, file.c_str(), options);
  if (result.GetCompilationStatus() == shaderc_compilation_status_success) return std::nullopt;
  return trimmed(result.GetErrorMessage());
}

std::optional<std::string> validation_error(const std::vector<std::uint32_t>& words) {
  spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_3);
  std::string first;
  tools.SetMessageConsumer([&](spv_message_level_t level, const char*, const spv_position_t&, const char* message) {
    if (first.empty() && level <= SPV_MSG_ERROR) first = fmt::format("error: {}", message);
  });
  if (tools.Validate(words.data(), words.size(), spvtools::ValidatorOptions())) return std::nullopt;
  return first.empty() ? std::string("error: the module does not validate") : first;
}

bool is_float(const glslang::TType& type, int components) {
  if (type.getBasicType() != glslang::EbtFloat || type.isArray() || type.isMatrix() || type.isStruct()) return false;
  return components == 1 ? type.isScalar() : type.isVector() && type.getVectorSize() == components;
}

// A parameter that passes a value in: `out` and `inout` parameters are other types of parameter.
bool is_value_parameter(const glslang::TType& type) {
  const auto storage = type.getQualifier().storage;
  return storage != glslang::EvqOut && storage != glslang::EvqInOut;
}

bool matches_contract(const glslang::TIntermAggregate& function) {
  if (!is_float(function.getType(), 4)) return false;
  const glslang::TIntermSequence& body = function.getSequence();
  const glslang::TIntermAggregate* parameters = body.empty() ? nullptr : body.front()->getAsAggregate();
  if (parameters == nullptr || parameters->getOp() != glslang::EOpParameters) return false;
  const glslang::TIntermSequence& list = parameters->getSequence();
  if (list.size() != kParameters.size()) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const glslang::TIntermTyped* parameter = list[i]->getAsTyped();
    if (parameter == nullptr || !is_float(parameter->getType(), kParameters[i]) ||
        !is_value_parameter(parameter->getType()))
      return false;
  }
  return true;
}

enum class Found { None, Mismatch, Match };

// Whether the source defines `function`, and whether one of its definitions
// (GLSL allows overloads) has the contract's signature.
Found find_function(const glslang::TIntermediate& unit, std::string_view function) {
  Found found = Found::None;
  const glslang::TIntermAggregate* root = unit.getTreeRoot() ? unit.getTreeRoot()->getAsAggregate() : nullptr;
  if (root == nullptr) return found;
  for (const TIntermNode* node : root->getSequence()) {
    const glslang::TIntermAggregate* definition = node->getAsAggregate();
    if (definition == nullptr || definition->getOp() != glslang::EOpFunction) continue;
    const std::string_view mangled(definition->getName().c_str(), definition->getName().size());
    if (mangled.substr(0, mangled.find('(')) != function) continue;
    if (matches_contract(*definition)) return Found::Match;
    found = Found::Mismatch;
  }
  return found;
}

}  // namespace

std::optional<std::string> compile_error(std::string_view file, std::string_view source) {
  return compile_wrapped(std::string(file), wrapped(source));
}

std::optional<std::string> check_snippet(std::string_view name, std::string_view source) {
  const std::string file = fmt::format("materials/{}.glsl", name);
  const auto fault = [&](std::string_view why) { return fmt::format("{}: {}", file, why); };
  const std::string text = wrapped(source);
  if (auto error = compile_wrapped(file, text)) return fault(*error);

  // The compiler drops functions that main does not call, so the snippet is
  // parsed again with them kept, for its syntax tree and a module that holds
  // its code to validate.
  const auto rules = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgKeepUncalled);
  glslang::TShader shader(EShLangFragment);
  const char* strings[] = {text.c_str()};
  const int lengths[] = {static_cast<int>(text.size())};
  const char* names[] = {file.c_str()};
  shader.setStringsWithLengthsAndNames(strings, lengths, names, 1);
  shader.setEnvInput(glslang::EShSourceGlsl, EShLangFragment, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_3);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_6);
  if (!shader.parse(GetDefaultResources(), 450, false, rules)) return fault(trimmed(shader.getInfoLog()));
  const std::string function = fmt::format("mat_{}", name);
  const Found found = find_function(*shader.getIntermediate(), function);

  glslang::TProgram program;
  program.addShader(&shader);
  if (!program.link(rules)) return fault(trimmed(program.getInfoLog()));
  std::vector<std::uint32_t> words;
  glslang::GlslangToSpv(*program.getIntermediate(EShLangFragment), words);
  if (auto error = validation_error(words)) return fault(*error);

  if (found == Found::None) return fault(fmt::format("no fn {}", function));
  if (found == Found::Mismatch) return fault(fmt::format("{} must be {}", function, kContract));
  return std::nullopt;
}

}  // namespace render::cine::materials
