// The names the documentation's message tables give a field's integer types.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace field_names {

template <class E>
std::string IntName() {
  if constexpr (std::is_same_v<E, uint8_t>)
    return "byte";
  else if constexpr (std::is_same_v<E, int8_t>)
    return "int8";
  else if constexpr (std::is_same_v<E, uint16_t>)
    return "uint16";
  else if constexpr (std::is_same_v<E, int16_t>)
    return "int16";
  else if constexpr (std::is_same_v<E, uint32_t>)
    return "uint32";
  else
    return "int32";
}

}  // namespace field_names
