%SORVENAT_UPDATE Update an eigendecomposition by rank-one terms.
%   Outputs in the order [LAMBDA, U]: the eigenvalues first, as a column
%   (not a diagonal matrix), then the vectors U; EIG's order is [V, D].
%
%   LAMBDA = SORVENAT_UPDATE(LAMBDA0, U0, V, RHO) returns the n eigenvalues,
%   ascending, of
%       B = U0*diag(LAMBDA0)*U0' + RHO(1)*V(:,1)*V(:,1)' + ... + RHO(k)*V(:,k)*V(:,k)'
%   as an n-by-1 column, the k terms applied in order, from the
%   eigendecomposition A = U0*diag(LAMBDA0)*U0' one already holds. Only
%   z = U0'*V and the eigenvalues are computed: for one term (k = 1) nothing
%   n-by-n is made or multiplied, O(n^2) in all; for k > 1 each term but
%   the last forms its own n-by-n eigenvector matrix (never U) to turn the
%   weights of the later terms, O(n^2) per term and remaining column of V.
%
%   [LAMBDA, U] = SORVENAT_UPDATE(LAMBDA0, U0, V, RHO) also returns the
%   n-by-n matrix U with orthonormal columns and B*U = U*diag(LAMBDA),
%   column j belonging to LAMBDA(j). Each term costs O(n^2) for its
%   eigenvalues and one matrix product U*Q, on the columns that deflation
%   leaves (a low-rank LAMBDA0, or V in the span of a few columns of U0,
%   makes it much cheaper).
%
%   SORVENAT_UPDATE(...) with no output (at the prompt) is the one-output
%   call: LAMBDA goes to ans, and no U is computed.
%
%   Inputs:
%     LAMBDA0  real, full double vector (row or column) of n values, in any
%              order, repeats allowed; finite.
%     U0       real, full double n-by-n matrix with orthonormal columns,
%              column j belonging to LAMBDA0(j); finite. The length of
%              each column is checked (within 2^-20 of 1, O(n^2)); their
%              orthogonality is a precondition and is NOT checked (that
%              would cost a matrix product): with columns far from
%              orthogonal the results are not those of B.
%     V        real, full double n-by-k matrix, one column per term
%              (k = 0: n-by-0); finite.
%     RHO      real, full double scalar (the same for every term) or a
%              vector of k values, any sign, 0 included; finite. It may be
%              empty when k = 0.
%   An empty LAMBDA0 (n = 0, with U0 empty and V 0-by-k or []) gives
%   LAMBDA = zeros(0,1) and U = zeros(0,0). With k = 0, LAMBDA is
%   sort(LAMBDA0) and U the columns of U0 in that order. The inputs are
%   never changed.
%
%   Accuracy, per term, with normB = norm(B) and U0 orthonormal to working
%   precision: max over j of norm(B*U(:,j) - LAMBDA(j)*U(:,j)) is within
%   10*n*u*normB, and max(max(abs(U'*U - eye(n)))) within 10*n*u (u = eps/2 =
%   2^-53, the unit roundoff, the unit of every figure sorvenat states); the
%   tests find the eigenvalues within 32*u*normB of B's (11*u*normB at
%   worst, part of it from U0's own rounding).
%   Successive calls, each from the last one's output, add their rounding
%   to U's orthogonality: over 100 updates at n = 500 max(abs(U'*U - I))
%   grew from 0.07*n*u to 0.22*n*u (docs/development.md). The results are
%   the same bits for every thread count, and on every build.
%
%   With two outputs, n may be at most 46340.
%
%   Errors (identifier: cause):
%     sorvenat:notEnoughInputs     fewer than four inputs
%     sorvenat:tooManyInputs       more than four inputs
%     sorvenat:tooManyOutputs      more than two outputs
%     sorvenat:notRealFullDouble   an input is not a real, full double array
%     sorvenat:tooManyDimensions   an input has more than two dimensions
%     sorvenat:lambda0NotVector    LAMBDA0 is a matrix
%     sorvenat:sizeMismatch        U0 is not n-by-n, or V has not n rows
%     sorvenat:rhoEmpty            RHO is empty while V has columns
%     sorvenat:rhoSizeMismatch     RHO is neither a scalar nor one value per
%                                  column of V
%     sorvenat:notFinite           NaN or Inf in LAMBDA0, U0, V or RHO
%     sorvenat:notOrthonormal      a column of U0 is not of unit length
%                                  (within 2^-20)
%     sorvenat:orderTooLarge       U requested with n > 46340
%     sorvenat:rankOneOverflow     abs(RHO(c))*norm(V(:,c))^2 overflows
%                                  (or abs(RHO(c))*norm(z)^2 for its
%                                  weights z): B is not a double matrix
%     sorvenat:outOfRange          a term's results could not be made sound
%                                  (its eigenvalues or weights overflow)
%     sorvenat:arrayCreationFailed an array could not be created (memory)
%     sorvenat:inputUnreadable     an input array has no data
%     sorvenat:outOfMemory         memory ran out inside the module
%     sorvenat:internalError       an unexpected failure inside the module
%
%   Example:
%     d = [4; 1; 3; 0; 2];  z = [0.5; 0.5; 0.5; 0.5; 0.5];
%     [lambda0, U0] = sorvenat_eig(d, z, 1);   % A = diag(d) + z*z'
%     A = diag(d) + z*z';
%     v = [1; -1; 0.5; 0; 2];
%     [lambda, U] = sorvenat_update(lambda0, U0, v, 2);
%     B = A + 2*(v*v');
%     norm(B*U - U*diag(lambda), 'fro') / norm(B, 'fro')   % about eps
%     norm(U'*U - eye(5), 'fro')                          % about eps
%
%   SORVENAT_UPDATE is a MEX function; this file holds its help text only.
