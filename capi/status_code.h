// The C code of an EigStatus, for every C function over rank_one_eig and
// its neighbours (eig.cpp, arrow.cpp).
#pragma once

#include <sorvenat/sorvenat.h>

#include "capi/messages.h"
#include "contract/fault_messages.h"
#include "eig/rank_one_eig.h"

namespace sorvenat::capi {

inline int code_of(EigStatus status) {
  switch (status) {
    case EigStatus::kOk:
      return SORVENAT_OK;
    case EigStatus::kNotFinite:
      return SORVENAT_NOT_FINITE;
    case EigStatus::kSizeMismatch:
      return SORVENAT_SIZE_MISMATCH;
    case EigStatus::kNotRepresentable:
      return fail(SORVENAT_RANK_ONE_OVERFLOW, contract::rank_one_overflow_message());
    case EigStatus::kOutOfRange:
      break;
  }
  return SORVENAT_OUT_OF_RANGE;
}

}  // namespace sorvenat::capi
