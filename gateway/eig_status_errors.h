// What sorvenat_eig reports for a page whose solve did not succeed.
#pragma once

#include <cstdint>

#include "eig/rank_one_eig.h"
#include "gateway/gateway_error.h"

namespace sorvenat::gateway {

// The error for status (not kOk) of page (0-based) of pages.
GatewayError eig_status_error(EigStatus status, std::int64_t page, std::int64_t pages);

}  // namespace sorvenat::gateway
