// A deliberately faulty module for testing the host's watch over a call. The
// first input selects the misbehaviour.
#include "gateway/mex_api.h"

namespace {

mx_pointer make_column(mx_int rows) {
  const mx_int one = 1;
  const mx_int real = 0;
  return MX_CREATE_DOUBLE_MATRIX(&rows, &one, &real);
}

}  // namespace

SORVENAT_MEX_ENTRY void MEXFUNCTION(const mx_int* nlhs, mx_pointer* plhs, const mx_int* /*nrhs*/,
                                    const mx_pointer* prhs) {
  const int mode = static_cast<int>(MXGETPR(&prhs[0])[0]);
  mx_pointer made = make_column(3);
  double* data = MXGETPR(&made);
  switch (mode) {
    case 1:  // one element past the end
      data[3] = 1.0;
      break;
    case 2:  // one element before the start
      data[-1] = 1.0;
      break;
    case 3:  // the caller's input
      MXGETPR(&prhs[1])[0] = 42.0;
      break;
    case 4:  // a slot the caller did not ask for
      plhs[*nlhs < 1 ? 1 : *nlhs] = made;
      break;
    case 5: {  // an error after arrays were made and a slot assigned
      plhs[0] = made;
      make_column(2);
      MEXERRMSGIDANDTXT("rogue:raised", "raised after making arrays", 12, 26);
      make_column(6);  // reached only if the error call returned
      return;
    }
    case 6:  // hidden lengths that are not those of the strings
      MEXERRMSGIDANDTXT("rogue:lengths", "wrong lengths", 13, 1);
      return;
    default:  // clean: three arrays made, one returned
      make_column(4);
      make_column(5);
      break;
  }
  plhs[0] = made;
}
