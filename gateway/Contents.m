% sorvenat: eigensolvers for diagonal plus rank-one matrices, O(n^2).
%
% Functions (outputs in the order [lambda, Q]: eigenvalues first):
%   sorvenat        - Eigenvalues and eigenvectors of diag(d) + rho*z*z',
%                     d strictly ascending, z without zeros, rho > 0.
%   sorvenat_eig    - Eigendecomposition of any real diag(d) + rho*z*z',
%                     orthonormal vectors, pages, the 'accurate' option.
%   sorvenat_update - Update an eigendecomposition U0*diag(lambda0)*U0' by
%                     rank-one terms rho(c)*V(:,c)*V(:,c)'.
%   sorvenat_build  - Build the MEX files in MATLAB from the sources (in the
%                     toolbox folder of a build).
%
% Put this folder on the path (addpath) and call the functions; help NAME
% describes each, with its errors (identifiers sorvenat:*).
%
% Licence: BSD-3-Clause (LICENSE in the source tree).
