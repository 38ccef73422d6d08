#include "vision/person/cut_worker.hpp"

#include <memory>

#include "net_weights.hpp"
#include "tinynet_weights/embedded.hpp"

namespace vision::person {
namespace {

using tinynet::nets::selfie::Selfie;

CutWorker::SetUp set_up_on(nets::Weights weights) {
  return [weights = std::move(weights)]() -> CutWorker::Body {
    auto net = nets::load("person", weights, [](std::span<const std::byte> bytes) {
      return Selfie::create(bytes, tinynet::kernels::Isa::detect());
    });
    if (!net) return {};
    struct State {
      Selfie net;
      CutScratch scratch;
    };
    auto state = std::make_shared<State>(State{std::move(*net), {}});
    return [state](CutInput& input) { return CutResult{cut(state->net, state->scratch, input), input.mask}; };
  };
}

}  // namespace

CutWorker::SetUp net_set_up() { return set_up_on(nets::embedded(&tinynet_weights::selfie)); }

CutWorker::SetUp net_set_up(std::vector<std::byte> weights) {
  return set_up_on(nets::given(std::move(weights)));
}

}  // namespace vision::person
