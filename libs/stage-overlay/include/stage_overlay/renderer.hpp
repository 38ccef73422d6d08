#pragma once
// Everything the stage renderer calls of the overlay, in one place. The
// element layout, the timer text and layout validation are the same code the
// studio draws with; the classic battle screen, the big-gift sheet and the
// sample portraits are the renderer's alone.
//
// render, render_with, render_playing, is_animating, big_gift_shown, timer_text:
#include "stage_overlay/render.hpp"
// validate::validate_layout:
#include "stage_overlay/validate.hpp"
// classic::render and the classic screen's timing:
#include "stage_overlay/classic/render.hpp"
#include "stage_overlay/classic/timing.hpp"
// big_gift::big_gift_size:
#include "stage_overlay/big_gift.hpp"
// render_big_gift_sheet, sheet_card:
#include "stage_overlay/big_gift_sheet.hpp"
// sample::sample_number, sample::sample_photo:
#include "stage_overlay/sample.hpp"
