#pragma once
// How long a reader may keep a frame, socket reader or PipeWire consumer: one
// that keeps it longer than this many frame times has stopped reading (a
// suspended program, a paused tab, a leak), and the frame is taken back so
// that it never starves the writer or the other readers.
namespace lensport {

inline constexpr double kReaderHoldFrameTimes = 6;

}  // namespace lensport
