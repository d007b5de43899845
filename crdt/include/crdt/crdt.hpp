#pragma once
// The whole public API of the CRDT library.
#include "crdt/container.hpp"
#include "crdt/deep_value.hpp"
#include "crdt/document.hpp"
#include "crdt/result.hpp"
#include "crdt/types.hpp"
#include "crdt/undo_manager.hpp"
#include "crdt/version_vector.hpp"
