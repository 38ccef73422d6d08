#include "published.hpp"

#include <algorithm>

namespace mdns {
namespace {

bool asks_for(const Question& question, const Record& record) {
  return question.name == record.name && (question.type == Type::Any || question.type == record.type());
}

}  // namespace

std::vector<Record> records_of(const Published& service, std::uint32_t address) {
  // The PTR is shared (other machines publish the same type); the rest are
  // ours alone, so they carry the cache-flush bit.
  return {
      Record{service.type, false, kOtherTtl, Ptr{service.instance}},
      Record{service.instance, true, kHostTtl, Srv{0, 0, service.port, service.host}},
      Record{service.instance, true, kOtherTtl, service.txt},
      Record{service.host, true, kHostTtl, A{address}},
  };
}

std::vector<Record> goodbye_of(const Published& service, std::uint32_t address) {
  auto records = records_of(service, address);
  for (auto& record : records) record.ttl = 0;
  return records;
}

std::vector<Record> answers_to(const std::vector<Published>& services, const std::vector<Question>& questions,
                               std::uint32_t address) {
  std::vector<Record> answers;
  for (const auto& service : services) {
    const auto records = records_of(service, address);
    const bool named = std::ranges::any_of(questions, [&](const Question& q) {
      return std::ranges::any_of(records, [&](const Record& r) { return asks_for(q, r); });
    });
    if (!named) continue;
    // A browser asked for the PTR needs the SRV, TXT and address as well to
    // reach the instance; sending them at once saves it three more queries.
    for (const auto& record : records)
      if (std::ranges::find(answers, record) == answers.end()) answers.push_back(record);
  }
  return answers;
}

}  // namespace mdns
