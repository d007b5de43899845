#pragma once
// Seeded random shows of the current schema in which every reference
// resolves and every user sees an entry for every category, with every
// field that reference repair must carry across.
#include <cstdint>

#include "file_struct/show_file.hpp"

namespace test_support {

// With `dangling_stopwatches`, some stopwatch widgets name a timer the show
// does not have (which repair leaves alone, as the layouts come back as
// they were).
file_struct::ShowFile random_clean_show(uint32_t seed, bool dangling_stopwatches = true);

}  // namespace test_support
