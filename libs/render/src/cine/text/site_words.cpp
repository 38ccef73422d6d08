#include "render/site_words.hpp"

#include "render/detail/cine/text/layer.hpp"

namespace render {
namespace {

class LayerWord final : public SiteWord {
 public:
  explicit LayerWord(cine::text::TextLayer layer) : layer_(std::move(layer)) {}

  void set(const core::text::TextCue& cue) override { layer_.set(cue); }
  void prepare(const core::text::Text& text) override { layer_.prepare(std::span(&text, 1)); }
  void wait() override { layer_.wait({}); }
  std::expected<void, std::string> update(const gpu::Gpu& gpu, const core::features::MusicFrame& frame,
                                          std::span<const std::string> palette) override {
    return layer_.update(gpu, nullptr, frame, palette, nullptr);
  }
  bool ready() const override { return layer_.ready(); }
  std::expected<void, std::string> draw(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder,
                                        std::span<const float> globals, std::uint32_t width, std::uint32_t height,
                                        const gpu::TextureView& colour, const gpu::TextureView& aux) override {
    return layer_.draw_site(gpu.device, gpu.queue, encoder, globals, width, height, colour, aux);
  }

 private:
  cine::text::TextLayer layer_;
};

}  // namespace

std::expected<std::unique_ptr<SiteWord>, std::string> SiteWord::create(const gpu::Gpu& gpu) {
  auto layer = cine::text::TextLayer::create(gpu.device);
  if (!layer) return std::unexpected(std::move(layer.error()));
  // The battle draws its words from its first frame on: that frame should not
  // wait for the site pipeline as well as for the meshes.
  if (auto site = layer->prepare_site(gpu.device); !site) return std::unexpected(std::move(site.error()));
  return std::make_unique<LayerWord>(std::move(*layer));
}

}  // namespace render
