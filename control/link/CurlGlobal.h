// SPDX-License-Identifier: MIT
#pragma once

namespace tavlin
{

// Runs curl_global_init exactly once per process, whatever thread gets here first. Every client
// calls it before creating a curl handle. Returns false when libcurl could not be initialised.
bool EnsureCurlGlobal();

} // namespace tavlin
