%SORVENAT_SVD_DELETE The SVD after a column or a row is removed.
%   [U, S, V] = SORVENAT_SVD_DELETE(U, S, V, J) returns the SVD of A
%   without its column J, A = U*diag(S)*V': min(r, m, n - 1) triplets.
%   SORVENAT_SVD_DELETE(U, S, V, J, DIM) with DIM 1 removes row J instead
%   (min(r, m - 1, n) triplets), DIM 2 (the default) column J.
%   SORVENAT_SVD_DELETE(U, S, V, J, DIM, K) keeps the K largest triplets.
%
%   Inputs (real, full double, finite):
%     U   m-by-r with orthonormal columns; S  r values >= 0, descending
%         as an SVD gives them (a column, as svd(A, 'econ', 'vector')
%         does; a row is taken too); V  n-by-r with orthonormal columns;
%         r <= min(m, n): a full or a thin SVD, A = U*diag(S)*V'.
%   The orthonormality of U and V is checked in O((m + n) r): each
%   column's length and U'*(U*g) = g for two probe vectors g, within
%   2^-20 (a dense U'*U would cost as much as the update).
%
%   Outputs: the new matrix's triplets, S descending (a column), U and V
%   with orthonormal columns: every triplet the new matrix can have, or
%   the K largest. A change that brings no new direction (X in the span
%   of U's columns, a removed column in V's span) gets a singular value 0
%   with a unit vector orthogonal to the basis.
%
%   Accuracy (for orthonormal inputs; docs/numerics.md): every singular
%   value within 16*eps*N of the new matrix's, max(abs(U'*U - I)) and
%   max(abs(V'*V - I)) within 10*max(m,n)*eps, and, with no K,
%   max(max(abs(A_new - U*diag(S)*V'))) within 10*max(m,n)*eps*N, where N
%   is the larger of norm(A_new) and the data's size (max(S), plus
%   norm(A)*norm(B) for an update, or norm(X) for an insert): a change
%   that cancels most of A cannot be resolved below the rounding of the
%   data it is computed from.
%   The cost is O(r^2) for the small core plus the products that turn U
%   and V (O((m + n) r^2)).
%
%   Example:
%     [U, s, V] = sorvenat_svd_delete(U, s, V, 1);        % A(:, 2:end)
%     [U, s, V] = sorvenat_svd_delete(U, s, V, 3, 1);     % A([1:2, 4:end], :)
%
%   Errors (identifier: cause):
%     sorvenat:notEnoughInputs      fewer than four inputs
%     sorvenat:tooManyInputs        more than six inputs
%     sorvenat:tooManyOutputs       more than three outputs
%     sorvenat:notRealFullDouble    an input is not a real, full double array
%     sorvenat:tooManyDimensions    an input has more than two dimensions
%     sorvenat:sizeMismatch         U, S and V do not make an SVD (r columns,
%                                   r values, r <= min(m, n))
%     sorvenat:badOption            DIM neither 1 (a row) nor 2 (a column)
%     sorvenat:indexOutOfRange      J not a whole number from 1 to n (m for a
%                                   row)
%     sorvenat:rankOutOfRange       K not a whole number from 1 to the
%                                   triplets the new matrix has
%     sorvenat:inputUnreadable      an input array has no data
%     sorvenat:notFinite            NaN or Inf in an input
%     sorvenat:negativeSingularValue a value of S below 0
%     sorvenat:notOrthonormal       U or V without orthonormal columns
%     sorvenat:rankOneOverflow      the new matrix's norm overflows
%     sorvenat:arrayCreationFailed  an output could not be created (memory)
%     sorvenat:outOfMemory          memory ran out inside the module
%     sorvenat:internalError        an unexpected failure inside the module
%
%   SORVENAT_SVD_DELETE is a MEX function; this file holds its help text only.
