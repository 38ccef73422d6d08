/*
 * Turns the administration's user list into JSON text.
 */
#include "api/admin.hpp"

#include "json/write_record.hpp"

namespace api {

std::string users_body(const std::vector<AdminUser>& users) { return json::write(users); }

}  // namespace api
