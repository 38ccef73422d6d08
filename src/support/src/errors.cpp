#include "support/errors.hpp"

namespace support {

api::ApiError bad_response() { return api::ApiError::local("bad_response", "Something went wrong. Please try again."); }
api::ApiError empty_text() { return api::ApiError::local("bad_request", "Type a message first."); }
api::ApiError too_long() { return api::ApiError::local("bad_request", "That message is too long. Make it shorter."); }
api::ApiError too_large() { return api::ApiError::local("too_large", "That file is too big. Pick another."); }
api::ApiError bad_file() { return api::ApiError::local("bad_file", "That is not a photo. Pick another."); }
api::ApiError no_picture() { return api::ApiError::local("network", "Could not load that photo."); }

}  // namespace support
