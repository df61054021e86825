%SORVENAT Eigenvalues and eigenvectors of a diagonal plus rank-one matrix.
%   Outputs in the order [LAMBDA, Q]: the eigenvalues first, as a column
%   (not a diagonal matrix), then the vectors; EIG's order is [V, D].
%
%   LAMBDA = SORVENAT(D, Z, RHO) returns the n eigenvalues of the symmetric
%   matrix A = diag(D) + RHO*Z*Z' as an n-by-1 column in ascending order,
%   where n = numel(D). Eigenvalue LAMBDA(i) lies between D(i) and D(i+1);
%   LAMBDA(n) lies above D(n). Each eigenvalue is the i-th root of the
%   secular equation 1/RHO + sum_j Z(j)^2/(D(j) - lambda) = 0, so the cost
%   is O(n^2) and no matrix is formed.
%
%   [LAMBDA, Q] = SORVENAT(D, Z, RHO) also returns the n-by-n matrix Q whose
%   column i is an eigenvector for LAMBDA(i): A*Q(:,i) = LAMBDA(i)*Q(:,i).
%   For n <= 2 the columns have unit length; for n >= 3 they are not
%   normalised (use Q ./ vecnorm(Q) for unit columns).
%
%   SORVENAT(D, Z, RHO) with no output (at the prompt) is the one-output
%   call: LAMBDA goes to ans, and no Q is computed.
%
%   Requirements:
%     D    real, full double vector (row or column), strictly ascending,
%          finite. An empty D gives LAMBDA = zeros(0,1) and Q = zeros(0,0).
%     Z    real, full double array with at least n elements; Z(1:n) is used,
%          finite and, for n >= 2, without zeros.
%     RHO  real, full double, RHO(1) > 0 and finite.
%   With two outputs, n may be at most 46340. The inputs are never
%   changed. For n >= 3 and sum(Z(1:n).^2) > 1 the same matrix is solved
%   with Z/norm(Z) and RHO*norm(Z)^2.
%
%   Data of any scale are answered. When the size of A, max|D| + RHO*norm(Z)^2,
%   lies outside 2^-128 .. 2^128, or norm(Z) below 2^-32, the same matrix is
%   solved with D and RHO scaled by a power of four and Z at unit length, and
%   the results scaled back (exactly, unless they underflow). A weight whose
%   coupling RHO*norm(Z)*abs(Z(j)) is below 2^-512*norm(A) leaves D(j) an
%   eigenvalue with eigenvector e_j (its column of Q is that unit vector).
%   With two outputs every column of Q is checked: its residual
%   norm(A*q - lambda*q) must be within 8*n*u*norm(A)*norm(q), u = eps/2 =
%   2^-53 (the unit roundoff, the unit of every figure sorvenat states). Results
%   that fail (or come out NaN, Inf or out of order) are computed once more
%   with both rewritings taken, weights below u*norm(A)/(2*sqrt(n))
%   deflated the same way, and a rank-one term beyond 2^64*max|D| capped
%   there (the interior eigenpairs move by less than u*norm(A); the
%   largest eigenvalue is then v'*A*v, v = Z/norm(Z)). What fails again
%   raises sorvenat:outOfRange. Where the second computation was needed,
%   LAMBDA may differ in its last bits from the one-output call.
%
%   Errors (identifier: cause):
%     sorvenat:notEnoughInputs     fewer than three inputs
%     sorvenat:tooManyInputs       more than three inputs
%     sorvenat:tooManyOutputs      more than two outputs
%     sorvenat:notRealFullDouble   an input is not a real, full double array
%     sorvenat:dNotVector          D is a matrix
%     sorvenat:zTooShort           Z has fewer than numel(D) elements
%     sorvenat:rhoEmpty            RHO is empty
%     sorvenat:notFinite           NaN or Inf in D, Z(1:n) or RHO(1)
%     sorvenat:dNotAscending       D is not strictly ascending
%     sorvenat:rhoNotPositive      RHO(1) <= 0
%     sorvenat:zeroWeight          a zero in Z(1:n) with n >= 2
%     sorvenat:orderTooLarge       eigenvectors requested with n > 46340
%     sorvenat:rankOneOverflow     RHO*norm(Z)^2 overflows
%     sorvenat:outOfRange          the results came out NaN, Inf or out of
%                                  order even after rescaling (poles closer
%                                  than about 1e-308*norm(A), with weights
%                                  that are not negligible)
%     sorvenat:arrayCreationFailed an array could not be created (memory)
%     sorvenat:inputUnreadable     an input array has no data
%     sorvenat:outOfMemory         memory ran out inside the module
%     sorvenat:internalError       any other failure inside the module
%
%   Example:
%     d = [0; 1; 2; 3];  z = [0.5; 0.5; 0.5; 0.5];  rho = 1;
%     [lambda, Q] = sorvenat(d, z, rho);
%     A = diag(d) + rho*(z*z');
%     Qn = Q ./ vecnorm(Q);
%     norm(A*Qn - Qn*diag(lambda), 'fro') / norm(A, 'fro')   % about eps
%
%   SORVENAT is a MEX function; this file holds its help text only.
