% sorvenat: eigensolvers for diagonal plus rank-one matrices, O(n^2).
%
% Functions (outputs in the order [lambda, Q]: eigenvalues first):
%   sorvenat        - Eigenvalues and eigenvectors of diag(d) + rho*z*z',
%                     d strictly ascending, z without zeros, rho > 0.
%   sorvenat_eig    - Eigendecomposition of any real diag(d) + rho*z*z'
%                     (z complex: Hermitian), orthonormal vectors, pages,
%                     the 'accurate' option.
%   sorvenat_arrow  - Eigendecomposition of the arrowhead [diag(d) z; z' alpha]
%                     (z complex: Hermitian), as sorvenat_eig.
%   sorvenat_update - Update an eigendecomposition U0*diag(lambda0)*U0' by
%                     rank-one terms rho(c)*V(:,c)*V(:,c)'.
%   sorvenat_svd_update - Update a thin SVD U*diag(s)*V' by a rank-one a*b'.
%   sorvenat_svd_insert - Insert a row or a column into a thin SVD.
%   sorvenat_svd_delete - Delete a row or a column from a thin SVD.
%   sorvenat_build  - Build the MEX files in MATLAB from the sources (in the
%                     toolbox folder of a build).
%
% Put this folder on the path (addpath) and call the functions; help NAME
% describes each, with its errors (identifiers sorvenat:*).
%
% Licence: BSD-3-Clause (LICENSE in the source tree).
