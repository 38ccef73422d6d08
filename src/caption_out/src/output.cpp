/*
 * Turns caption snapshots into a view and draws it where the scene or layout puts it. The run side
 * opens, feeds and hides the view by run number, so a late call from a replaced run does nothing.
 * The scene side stores placements ahead of time, and `paint` brings both together. A changed view
 * wakes the painter; a changed placement does not.
 */
#include "caption_out/output.hpp"

#include "caption_render/render.hpp"
#include "scenes/scene.hpp"
#include "shell/app.hpp"

namespace caption_out {
namespace {

std::vector<caption_render::WordIn> words_of(const live_captions::Line& line) {
  std::vector<caption_render::WordIn> words;
  words.reserve(line.finals.size() + line.partials.size());
  // Finals go in ahead of partials, so the words that may still change stand at the end of the
  // line.
  for (const auto* list : {&line.finals, &line.partials})
    for (const live_captions::Word& word : *list) words.push_back({word.text, word.id});
  return words;
}

}  // namespace

void Output::open_view(std::uint64_t n) {
  {
    // The inner block releases the view before `view_changed`. A wake function that asks `visible`
    // or `on` would otherwise lock the same mutex twice.
    std::lock_guard lock(view_.mutex);
    view_.value = View{n, {}};
  }
  view_changed();
}

void Output::show(std::uint64_t n, const live_captions::CaptionState& state, std::uint64_t now_us) {
  {
    std::lock_guard lock(view_.mutex);
    if (!view_.value || view_.value->run != n) return;
    view_.value->view.update(words_of(state.spoken), words_of(state.translated), now_us);
  }
  view_changed();
}

void Output::hide(std::uint64_t n) {
  {
    std::lock_guard lock(view_.mutex);
    if (!view_.value || view_.value->run != n) return;
    view_.value.reset();
  }
  view_changed();
}

void Output::on_view_change(std::function<void()> wake) {
  std::lock_guard lock(wake_.mutex);
  wake_.value = std::move(wake);
}

void Output::view_changed() {
  std::function<void()> wake;
  {
    std::lock_guard lock(wake_.mutex);
    // Called from a copy, so the function may itself install another one without blocking on this
    // slot.
    if (wake_.value) wake = *wake_.value;
  }
  if (wake) wake();
}

bool Output::on() const {
  std::lock_guard lock(view_.mutex);
  return view_.value.has_value();
}

bool Output::visible(std::uint64_t now_us) const {
  std::lock_guard lock(view_.mutex);
  if (!view_.value || view_.value->view.empty()) return false;
  // Words can still be in the view after they have faded, so both tests are needed: some text, and
  // a strength above zero for the time it has been idle.
  return caption_render::strength(view_.value->view.idle(now_us)) > 0;
}

std::optional<Run> Output::swap_run(Run run) {
  std::lock_guard lock(run_.mutex);
  return std::exchange(run_.value, std::move(run));
}

std::optional<Run> Output::take_run() {
  std::lock_guard lock(run_.mutex);
  return std::exchange(run_.value, std::nullopt);
}

std::optional<live_captions::Captions> Output::take_run(std::uint64_t n) {
  std::lock_guard lock(run_.mutex);
  if (!run_.value || run_.value->number != n) return std::nullopt;
  // Moved out before the reset, which destroys the run and whatever it still holds.
  std::optional<live_captions::Captions> taken(std::move(run_.value->captions));
  run_.value.reset();
  return taken;
}

void Output::place(const scenes::Scene* scene) {
  std::optional<LastBox> box;
  if (scene)
    for (const scenes::Item& item : scene->items)
      if (item.kind == "captions" && !item.hidden) {
        // The first match ends the search even if it proves too small; a later caption item is not
        // tried in its place.
        box = LastBox{item.props, item.x, item.y, item.w, item.h};
        break;
      }
  std::optional<Placement> placed = remember(std::move(box));
  // Locked only after `remember` has let go of its own slot. Storing none is deliberate: it clears
  // the old placement, so `chosen` moves on to the layout.
  std::lock_guard lock(place_.mutex);
  place_.value = std::move(placed);
}

void Output::place_layout(const stage_overlay::model::OverlayLayout* layout) {
  std::optional<LastBox> box;
  if (layout)
    for (const stage_overlay::model::Element& element : layout->elements)
      if (element.visible && element.kind.name() == "captions") {
        // An element keeps font and color outside its options, so they are added to a copy under
        // the keys that the style is read from.
        json::Object props = element.opts;
        props.set("font", element.font);
        props.set("color", element.color);
        box = LastBox{std::move(props), element.x, element.y, element.w, element.h};
        break;
      }
  std::optional<Placement> placed = remember(std::move(box));
  std::lock_guard lock(layout_place_.mutex);
  layout_place_.value = std::move(placed);
}

std::optional<Placement> Output::remember(std::optional<LastBox> box) {
  if (!box) return std::nullopt;
  std::optional<Placement> placed = box->placed();
  // A box too small to place leaves the earlier good one remembered.
  if (!placed) return std::nullopt;
  std::lock_guard lock(last_.mutex);
  last_.value = std::move(box);
  return placed;
}

std::optional<LastBox> Output::last() const {
  std::lock_guard lock(last_.mutex);
  return last_.value;
}

// Tries the sources in order of rank, each lock ending with its block. The remembered box is
// placed again on each call, because the slot keeps the box and not its pixels.
std::optional<Placement> Output::chosen() {
  {
    std::lock_guard lock(place_.mutex);
    if (place_.value) return place_.value;
  }
  {
    std::lock_guard lock(layout_place_.mutex);
    if (layout_place_.value) return layout_place_.value;
  }
  std::optional<LastBox> last_box = last();
  if (last_box)
    if (auto placed = last_box->placed()) return placed;
  return default_box().placed();
}

void Output::paint(std::vector<std::uint8_t>& buffer, std::uint32_t width, std::uint32_t height,
                   std::uint64_t now_us) {
  std::lock_guard lock(view_.mutex);
  // Leaves before the buffer is sized, so an empty buffer stays empty when there is nothing to
  // draw.
  if (!view_.value || view_.value->view.empty()) return;
  // Four bytes a pixel: 1080 by 1920 makes 8294400. Widening the first factor keeps the product
  // out of 32 bits. A buffer with content is drawn over as it is.
  if (buffer.empty()) buffer.assign(std::size_t{width} * height * 4, 0);
  const std::optional<Placement> placement = chosen();
  if (!placement) return;
  caption_render::render_in(buffer, view_.value->view, now_us, placement->rect, placement->style);
}

std::shared_ptr<Output> output_of(shell::App& app) { return app.state_or_make<Output>(); }

}  // namespace caption_out
