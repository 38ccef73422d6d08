#pragma once
// Finding the camera device: the lensport daemon behind the per-user camera
// socket.
#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>

namespace camhost {

// How long finding the camera may take: a push that has to look holds the
// compose thread for at most this (only a hung or very busy daemon takes long).
inline constexpr std::chrono::milliseconds kLookupTimeout{1000};

// The camera socket of this user (shared by every profile); only computed.
std::filesystem::path default_camera_socket();

// True when a daemon answers a properties query on `socket` in time (and
// before `stop` is requested).
bool device_answers(const std::filesystem::path& socket, std::chrono::milliseconds timeout,
                    std::stop_token stop = {});

// The process id of the daemon listening on `socket`, read from the
// connection's peer credentials. Fails when nobody listens or takes the
// connection in time, or when the listener belongs to another user (never
// signal someone else's process).
std::expected<pid_t, std::string> daemon_pid(const std::filesystem::path& socket, std::chrono::milliseconds timeout,
                                             std::stop_token stop = {});

}  // namespace camhost
