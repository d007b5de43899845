#pragma once
// Room merge: merging another show file into the open show, for the pages through the shared library.
