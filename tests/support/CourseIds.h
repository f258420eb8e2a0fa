// Ids of the built course that several tests name. A category's vocabulary and its conversation
// carry the category's id.
#pragma once

namespace courseids {

inline constexpr int kFirstWords = 1;
inline constexpr int kFood = 2;
inline constexpr int kCafe = 5;

} // namespace courseids
