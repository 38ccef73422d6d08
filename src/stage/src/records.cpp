#include "stage/records.hpp"

namespace stage {

GiftMins gift_mins(const json::Value& settings) {
  GiftMins mins;
  mins.popup_from = stage_overlay::big_gift::popup_from(settings);
  mins.stream_from = stage_overlay::big_gift::stream_from(settings);
  return mins;
}

}  // namespace stage
