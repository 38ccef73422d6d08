/*
 * Maps a kind to its signing label and to the key list that verifies it.
 */
#include "help_proto/kind.hpp"

namespace help_proto {

std::string_view label_of(Kind kind) {
  switch (kind) {
    case Kind::View: return "mtofsam-uvax-bdbqz-x2";
    case Kind::Control: return "csnkzoj-gyea-qyojd-b8";
    case Kind::Fix: return "jpcvmce-uvve-icy-b4";
  }
  // Only a value outside the enum gets this empty label.
  return {};
}

KeyList key_list_of(Kind kind) { return kind == Kind::Fix ? KeyList::Fix : KeyList::Desk; }

}  // namespace help_proto
