#pragma once
// The seventeen show transforms: cues, timers, cue categories, network
// destinations, the show's own settings and one user's display settings.
#include <span>
#include <string>
#include <vector>

#include "transforms/transform_call.hpp"

namespace transforms::show_state {

std::span<const TransformRow> show_transforms();

// Removes the cues with these ids (compared as given) and clears every
// "cueDestination" that links to one of them; no "cues" array: nothing.
void delete_cues(Json& state, const std::vector<std::string>& cue_ids);

// The rows of the cue transforms and of the settings transforms.
std::span<const TransformRow> cue_transforms();
std::span<const TransformRow> settings_transforms();

}  // namespace transforms::show_state
