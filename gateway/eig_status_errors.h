// What sorvenat_eig and sorvenat_arrow report for a page whose solve did
// not succeed.
#pragma once

#include <cstdint>

#include "eig/rank_one_eig.h"
#include "gateway/eig_input_checks.h"
#include "gateway/gateway_error.h"

namespace sorvenat::gateway {

// The error for status (not kOk) of page (0-based) of pages.
GatewayError eig_status_error(EigForm form, EigStatus status, std::int64_t page,
                              std::int64_t pages);

}  // namespace sorvenat::gateway
