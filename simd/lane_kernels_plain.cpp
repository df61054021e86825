// The plain path: the lane kernels at width 1, compiled for the baseline of
// the build. The one-root iteration and the assembly without a wider set run
// these, so they take the operations of every wider set's lanes by
// construction.
#include "simd/lane_kernels.h"
#include "simd/product_kernels.h"

#define SORVENAT_LANE_NAMESPACE plain
#include "simd/lane_kernels_impl.h"
#include "simd/product_kernels_impl.h"

namespace sorvenat::plain {
namespace {

constexpr LaneKernels kKernels = make_kernels<PlainOps>(SimdLevel::kScalar);
constexpr AssemblyKernels kAssemblyKernels = make_assembly_kernels<PlainOps>(SimdLevel::kScalar);
constexpr ProductKernels kProductKernels = make_product_kernels<PlainOps, 4, 4>(SimdLevel::kScalar);

}  // namespace

const LaneKernels& kernels() {
  return kKernels;
}

const AssemblyKernels& assembly_kernels() {
  return kAssemblyKernels;
}

const ProductKernels& product_kernels() {
  return kProductKernels;
}

}  // namespace sorvenat::plain
