// What the gateway reports when results could not be made sound.
//
// For data inside the solver's range every eigenvalue comes out finite and
// interlaced with the poles, d_i <= lambda_i <= d_(i+1), lambda_n >= d_n, and
// every eigenvector entry finite; data of extreme scale are rewritten first
// and tried twice (guarded_update.h). What still gives a NaN, an infinity or
// an eigenvalue outside its interval (poles closer than the double range can
// resolve against the size of the matrix, with weights that are not
// negligible) is reported as an error, never returned.
#pragma once

#include "gateway/gateway_error.h"
#include "guard/guarded_update.h"

namespace sorvenat::gateway {

GatewayError out_of_range(const guard::UnsoundResult& unsound);

}  // namespace sorvenat::gateway
