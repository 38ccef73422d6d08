#pragma once
// The one door settings reach the Composer's sources through. A settings
// record is any type; the Composer hands each record to every source in its
// list, and a source takes the records of its own kinds and passes over the
// rest, so a source added to the list brings its own record and nothing
// between the loop and the source changes for it.
#include <typeinfo>

namespace player::compose {

// One settings record, borrowed for the call it is handed to (made from a
// record in the call's own expression, never kept).
class Settings {
 public:
  template <class Record>
  Settings(const Record& record)  // implicit: any record goes through the door
      : record_(&record), type_(&typeid(Record)) {}

  // The record when it is a `Record`; nullptr otherwise.
  template <class Record>
  const Record* as() const {
    return *type_ == typeid(Record) ? static_cast<const Record*>(record_) : nullptr;
  }

 private:
  const void* record_;
  const std::type_info* type_;
};

}  // namespace player::compose
