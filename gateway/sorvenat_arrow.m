%SORVENAT_ARROW Eigendecomposition of a symmetric or Hermitian arrowhead matrix.
%   Outputs in the order [LAMBDA, Q]: the eigenvalues first, as a column
%   (not a diagonal matrix), then the vectors; EIG's order is [V, D].
%
%   LAMBDA = SORVENAT_ARROW(D, Z, ALPHA) returns the n+1 eigenvalues of the
%   arrowhead matrix A = [diag(D) Z; Z' ALPHA] of order n+1, n = numel(D), as
%   an (n+1)-by-1 column in ascending order. D may be in any order, with
%   repeated values; Z may hold zeros; ALPHA is any value. Cost O(n^2).
%
%   [LAMBDA, Q] = SORVENAT_ARROW(D, Z, ALPHA) also returns the (n+1)-by-(n+1)
%   matrix Q with orthonormal columns and A*Q = Q*diag(LAMBDA): column j
%   belongs to LAMBDA(j), row i <= n to D(i) in the order given and row n+1
%   to ALPHA.
%
%   SORVENAT_ARROW(D, Z, ALPHA) with no output (at the prompt) is the
%   one-output call: LAMBDA goes to ans, and no Q is computed.
%
%   A complex Z gives the Hermitian arrowhead A = [diag(D) Z; Z' ALPHA] (Z'
%   the conjugate transpose): LAMBDA is real, bit for bit that of
%   SORVENAT_ARROW(D, abs(Z), ALPHA), and Q is complex, row i <= n of it
%   Z(i)/abs(Z(i)) times that row of the real problem's Q (1 for Z(i) = 0).
%   D and ALPHA stay real.
%
%   LAMBDA = SORVENAT_ARROW(D, Z, ALPHA, 'accurate') and
%   [LAMBDA, Q] = SORVENAT_ARROW(D, Z, ALPHA, 'accurate') compute every
%   eigenvalue, and every entry of every column of Q, to full relative
%   accuracy for the data as given, however small against norm(A), as
%   SORVENAT_EIG does with the option; where doubles cannot hold a root's
%   offset from its pole relatively, the results are those of the call
%   without it. The option is a character row, in any case ('Accurate');
%   any other fourth input is an error. Pages take the option for every
%   column.
%
%   Inputs:
%     D      real, full double vector (row or column), finite.
%     Z      full double vector of as many elements as D, real or complex,
%            finite.
%     ALPHA  real, full double scalar, finite.
%   An empty D (and Z) gives LAMBDA = ALPHA and Q = 1. The inputs are never
%   changed.
%
%   Pages: with D and Z both n-by-p (n, p >= 2) and ALPHA a scalar or a
%   vector of p values, column k is the problem D(:,k), Z(:,k), ALPHA(k)
%   (ALPHA for every column when it is a scalar). LAMBDA is (n+1)-by-p and
%   Q (n+1)-by-(n+1)-by-p, LAMBDA(:,k) and Q(:,:,k) those of column k, bit
%   for bit the same as SORVENAT_ARROW(D(:,k), Z(:,k), ALPHA(k)). The
%   columns are shared out over the threads. When any column fails, the
%   call raises that column's error (the first such column) and returns
%   nothing.
%
%   Accuracy, with normA = max(max(abs(D)), abs(ALPHA)) + norm(Z) and
%   u = eps/2 = 2^-53 (the unit roundoff):
%     every eigenvalue within 16*u*normA of the exact one;
%     orthonormal columns: max(max(abs(Q'*Q - eye(n+1)))) <= 10*(n+1)*u;
%     residuals: max over j of norm(A*Q(:,j) - LAMBDA(j)*Q(:,j)) is at most
%     10*(n+1)*u*normA.
%   The results are the same bits on every build and every thread count.
%
%   With two outputs, n+1 may be at most 46340.
%
%   Errors (identifier: cause):
%     sorvenat:notEnoughInputs     fewer than three inputs
%     sorvenat:tooManyInputs       more than four inputs
%     sorvenat:badOption           a fourth input other than the character
%                                  row 'accurate'
%     sorvenat:tooManyOutputs      more than two outputs
%     sorvenat:notRealFullDouble   D or ALPHA is not a real, full double
%                                  array, or Z not a full double array
%     sorvenat:tooManyDimensions   an input has more than two dimensions
%     sorvenat:sizeMismatch        Z is not of the size of D (a vector of
%                                  numel(D) elements, or the same n-by-p)
%     sorvenat:alphaEmpty          ALPHA is empty
%     sorvenat:alphaSizeMismatch   ALPHA is neither a scalar nor one value
%                                  per column of D
%     sorvenat:notFinite           NaN or Inf in D, Z or ALPHA
%     sorvenat:orderTooLarge       eigenvectors requested with n+1 > 46340,
%                                  or Q too large an array
%     sorvenat:outOfRange          results that could not be made sound
%                                  (also abs(Z(i)) beyond the double range)
%     sorvenat:arrayCreationFailed an array could not be created (memory)
%     sorvenat:inputUnreadable     an input array has no data
%     sorvenat:outOfMemory         memory ran out inside the module
%     sorvenat:internalError       any other failure inside the module
%
%   Example:
%     d = [3; 1; 1; 0];  z = [0.5; 0; 0.5; 0.5];  alpha = -1;
%     [lambda, Q] = sorvenat_arrow(d, z, alpha);
%     A = [diag(d) z; z' alpha];
%     norm(A*Q - Q*diag(lambda), 'fro') / norm(A, 'fro')   % about eps
%     norm(Q'*Q - eye(5), 'fro')                          % about eps
%
%   SORVENAT_ARROW is a MEX function; this file holds its help text only.
