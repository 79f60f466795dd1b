#include "status/status_fields.h"

namespace tq27 {
namespace {

constexpr bool in_field_order() {
  for (std::size_t i = 0; i < status_fields.size(); ++i) {
    if (static_cast<std::size_t>(status_fields[i].field) != i) return false;
  }
  return true;
}
static_assert(in_field_order(), "place_of finds a field at its own index");

}  // namespace

bool in_status_field(int row, int column) {
  for (const FieldPlace& place : status_fields) {
    if (place.row == row && column >= place.column && column < place.column + place.width) {
      return true;
    }
  }
  return false;
}

}  // namespace tq27
