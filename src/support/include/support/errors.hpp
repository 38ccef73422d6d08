#pragma once
// The support chat's own failures, as the front end shows them.
#include "api/api_error.hpp"

namespace support {

// "bad_response": a reply without the JSON or the record it needs.
api::ApiError bad_response();
// "bad_request": a text that is empty or longer than 4,000 characters after trimming.
api::ApiError empty_text();
api::ApiError too_long();
// "too_large": a photo above 5 MiB.
api::ApiError too_large();
// "bad_file": bytes that are no photo, or a photo command without bytes.
api::ApiError bad_file();
// "network": any failure of a picture fetch.
api::ApiError no_picture();

}  // namespace support
