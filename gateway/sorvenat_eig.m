%SORVENAT_EIG Eigendecomposition of any real diagonal plus rank-one matrix.
%   Outputs in the order [LAMBDA, Q]: the eigenvalues first, as a column
%   (not a diagonal matrix), then the vectors; EIG's order is [V, D].
%
%   LAMBDA = SORVENAT_EIG(D, Z, RHO) returns the n eigenvalues of the
%   symmetric matrix A = diag(D) + RHO*(Z*Z') as an n-by-1 column in
%   ascending order, where n = numel(D). D may be in any order, with repeated
%   values; Z may hold zeros; RHO may have any sign, 0 included. Cost O(n^2).
%
%   [LAMBDA, Q] = SORVENAT_EIG(D, Z, RHO) also returns the n-by-n matrix Q
%   with orthonormal columns and A*Q = Q*diag(LAMBDA), as EIG(A) gives them:
%   column j belongs to LAMBDA(j), row i to D(i) in the order given.
%
%   SORVENAT_EIG(D, Z, RHO) with no output (at the prompt) is the one-output
%   call: LAMBDA goes to ans, and no Q is computed.
%
%   A complex Z gives the Hermitian matrix A = diag(D) + RHO*(Z*Z') (Z' the
%   conjugate transpose): LAMBDA is real, bit for bit that of
%   SORVENAT_EIG(D, abs(Z), RHO), and Q is complex, row i of it
%   Z(i)/abs(Z(i)) times that row of the real problem's Q (1 for Z(i) = 0),
%   with the same bounds. D and RHO stay real. With the option and pages
%   as for a real Z.
%
%   LAMBDA = SORVENAT_EIG(D, Z, RHO, 'accurate') and
%   [LAMBDA, Q] = SORVENAT_EIG(D, Z, RHO, 'accurate') compute every
%   eigenvalue, and every entry of every column of Q, to full relative
%   accuracy for the data as given, however small against norm(A): a tiny
%   eigenvalue keeps its digits, and so does a tiny entry of Q. Each root is
%   finished relative to its nearest pole (or to 0), in double-double
%   arithmetic where the terms of its secular equation cancel. For
%   eigenvalues it costs about 1.7 to 2.1 times the plain call (4.5 for
%   poles graded over 30 decades), with Q about the same or less (see
%   docs/accurate.md). The bounds below hold as well. The option is a
%   character row, in any case ('Accurate'); any other fourth input is an
%   error. Pages take the option for every column.
%
%   Inputs:
%     D    real, full double vector (row or column), finite.
%     Z    full double vector of as many elements as D, real or complex,
%          finite.
%     RHO  real, full double scalar, finite.
%   An empty D gives LAMBDA = zeros(0,1) and Q = zeros(0,0). The inputs are
%   never changed.
%
%   Pages: with D and Z both n-by-p (n, p >= 2) and RHO a scalar or a vector
%   of p values, column k is the problem D(:,k), Z(:,k), RHO(k) (RHO for
%   every column when it is a scalar). LAMBDA is n-by-p and Q n-by-n-by-p,
%   LAMBDA(:,k) and Q(:,:,k) those of column k, bit for bit the same as
%   SORVENAT_EIG(D(:,k), Z(:,k), RHO(k)). The columns are shared out over the
%   threads. When any column fails, the call raises that column's error
%   (the first such column) and returns nothing.
%
%   Accuracy, with normA = max(abs(D)) + abs(RHO)*norm(Z)^2 and u = eps/2 =
%   2^-53 (the unit roundoff, the unit of every figure sorvenat states; eps
%   is 2^-52):
%     every eigenvalue within 16*u*normA of the exact one;
%     orthonormal columns: max(max(abs(Q'*Q - eye(n)))) <= 10*n*u;
%     residuals: max over j of norm(A*Q(:,j) - LAMBDA(j)*Q(:,j)) is at most
%     10*n*u*normA.
%   Zero and negligible weights, and equal or close entries of D, are
%   deflated at tolerances that keep these bounds. The results are the same
%   bits on every build and every thread count.
%   With 'accurate', for data whose terms do not cancel beyond 1/(n*u)
%   (every family measured, eigenvalues down to 1e-13*normA among them):
%     every eigenvalue within 10*n*u of itself, abs(lambda(j)) the unit;
%     every entry of a column of a simple eigenvalue within 10*n*u of
%     itself (zero entries exactly zero).
%   Only exact zeros of Z and equal entries of D are deflated then. A
%   weight whose square leaves the double range (abs(Z(j)) below about
%   2^-511*max(abs(Z))) keeps its eigenvalue D(j) to the last bit and the
%   tiny entries of its vectors. The relative claims cannot hold, and the
%   results are those of the call without the option (the bounds above),
%   where a root lies closer to a pole or to 0 than doubles resolve
%   (within 2^-969*normA) other than as such a weight, where entries of D
%   lie subnormals apart, or where a computed vector fails its residual
%   check (none known): every result meets the bounds above.
%
%   With two outputs, n may be at most 46340.
%
%   Errors (identifier: cause):
%     sorvenat:notEnoughInputs     fewer than three inputs
%     sorvenat:tooManyInputs       more than four inputs
%     sorvenat:badOption           a fourth input other than the character
%                                  row 'accurate'
%     sorvenat:tooManyOutputs      more than two outputs
%     sorvenat:notRealFullDouble   D or RHO is not a real, full double array,
%                                  or Z not a full double array
%     sorvenat:tooManyDimensions   an input has more than two dimensions
%     sorvenat:sizeMismatch        Z is not of the size of D (a vector of
%                                  numel(D) elements, or the same n-by-p)
%     sorvenat:rhoEmpty            RHO is empty
%     sorvenat:rhoSizeMismatch     RHO is neither a scalar nor one value per
%                                  column of D
%     sorvenat:notFinite           NaN or Inf in D, Z or RHO
%     sorvenat:orderTooLarge       eigenvectors requested with n > 46340, or
%                                  Q too large an array
%     sorvenat:rankOneOverflow     abs(RHO)*norm(Z)^2 overflows: A is not a
%                                  double matrix (also abs(Z(i)) beyond the
%                                  double range)
%     sorvenat:outOfRange          results that could not be made sound
%     sorvenat:arrayCreationFailed an array could not be created (memory)
%     sorvenat:inputUnreadable     an input array has no data
%     sorvenat:outOfMemory         memory ran out inside the module
%     sorvenat:internalError       any other failure inside the module
%
%   Example:
%     d = [3; 1; 1; 0];  z = [0.5; 0; 0.5; 0.5];  rho = -1;
%     [lambda, Q] = sorvenat_eig(d, z, rho);
%     A = diag(d) + rho*(z*z');
%     norm(A*Q - Q*diag(lambda), 'fro') / norm(A, 'fro')   % about eps
%     norm(Q'*Q - eye(4), 'fro')                          % about eps
%
%   SORVENAT_EIG is a MEX function; this file holds its help text only.
