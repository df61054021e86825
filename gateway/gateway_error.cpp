/*
 * Raises a returned GatewayError in the host, with identifier and text.
 */
#include "gateway_error.h"

#include "mex_api.h"

namespace sorvenat::gateway {

void raise_error(const GatewayError& error) {
  MEXERRMSGIDANDTXT(error.identifier, error.message.c_str());
}

}  // namespace sorvenat::gateway
