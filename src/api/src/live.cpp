/*
 * Turns live records into JSON through the shared record writer; all but LiveGenerate become text,
 * and that one becomes the value Api::live_generate sends.
 */
#include "api/live.hpp"

#include "json/write_record.hpp"

namespace api {

std::string LiveConnect::body() && { return json::write(*this); }

std::string LiveStatus::body() && { return json::write(*this); }

std::string gifter_body(std::optional<Gifter> gifter) { return json::write(gifter); }

json::Value LiveGenerate::to_value() const { return json::to_value(*this); }

std::string LiveQueued::body() && { return json::write(*this); }

std::string gifts_body(std::vector<LiveGift> gifts) { return json::write(gifts); }

}  // namespace api
