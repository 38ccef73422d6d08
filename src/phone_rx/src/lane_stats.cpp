/*
 * Turns the counts gathered since the last call into one line of text. All counters are taken
 * first and the figures worked out from those copies, so later additions go into the next line.
 */
#include "phone_rx/lane_stats.hpp"

#include <fmt/format.h>

namespace phone_rx {

std::string LaneStats::line(std::uint32_t lane, double secs) {
  const auto take = [](Counter& counter) { return counter.exchange(0); };
  // The counters are emptied one after another, not at a single moment, so a picture may be
  // decoded in one line and shown in the next.
  const std::uint64_t recv_n = take(recv), qdrop_n = take(qdrop), skip_n = take(skip), decoded_n = take(decoded),
                      shown_n = take(shown), pli_n = take(pli), lost_n = take(lost), late_n = take(late),
                      paired_n = take(paired), holdmiss_n = take(holdmiss), decode_ns_n = take(decode_ns),
                      decodes_n = take(decodes), decode_max_n = take(decode_max_ns),
                      lockwait_max_n = take(lockwait_max_ns);
  const auto rate = [secs](std::uint64_t count) { return secs > 0 ? static_cast<double>(count) / secs : 0.0; };
  // Divides in whole nanoseconds before scaling to milliseconds; without timed decodes the average
  // is 0.0.
  const double average = decodes_n == 0 ? 0.0 : static_cast<double>(decode_ns_n / decodes_n) / 1e6;
  return fmt::format(
      "phone rx lane={} secs={:.1f} recv={} decoded={} ({:.1f}/s) shown={} ({:.1f}/s) qdrop={} skip={} pli={} "
      "lost={} late={} paired={} holdmiss={} decode_avg={:.1f}ms decode_max={:.1f}ms lockwait_max={:.1f}ms",
      lane, secs, recv_n, decoded_n, rate(decoded_n), shown_n, rate(shown_n), qdrop_n, skip_n, pli_n, lost_n, late_n,
      paired_n, holdmiss_n, average, static_cast<double>(decode_max_n) / 1e6,
      static_cast<double>(lockwait_max_n) / 1e6);
}

}  // namespace phone_rx
