#pragma once
// Similarity of two texts: 1 - d / max, where d is the Levenshtein distance
// over their UTF-8 bytes and max the longer length in bytes, in 32-bit
// floats. Equal texts score 1.
#include <cstddef>
#include <string_view>

namespace pdf_migration {

// Insertions, deletions and substitutions of one byte each cost 1.
size_t byte_edit_distance(std::string_view a, std::string_view b);

// Whether the byte edit distance of the texts is at most `limit`: stops as
// soon as the answer is known, in time proportional to limit x length.
bool byte_edit_distance_at_most(std::string_view a, std::string_view b, size_t limit);

// 1 - d / max for a distance d and a longer length max > 0.
float similarity_of(size_t distance, size_t longer_length);

// The similarity of the texts as given (callers pass normalised texts).
float normalized_line_similarity(std::string_view a, std::string_view b);

// The similarity of the two texts after normalising each.
float word_similarity(std::string_view a, std::string_view b);

}  // namespace pdf_migration
