function [residual, orthogonality] = decomposition_figures(A, lambda, Q, scale)
% In units of n*eps: the largest residual norm(A*Q(:,j) - lambda(j)*Q(:,j))
% over the columns against scale (the functions' norm(A): max|d| +
% |rho|*norm(z)^2), and max|Q'*Q - I|. Products, vector and elementwise
% norms only; Q may be complex (Q' its conjugate transpose).
n = numel(lambda);
if n == 0
  residual = 0;
  orthogonality = 0;
  return;
end
R = A*Q - Q.*lambda(:)';
residual = max(sqrt(sum(abs(R).^2, 1))) / scale / (n*eps);
orthogonality = max(max(abs(Q'*Q - eye(n)))) / (n*eps);
end
