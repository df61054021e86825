function check_sorvenat_update()
% sorvenat_update in Octave: a decomposition from sorvenat_eig updated by
% one and by several terms, against products; k = 0; ans; errors.
name = 'sorvenat_update';
n = 250;
k = (1:n)';
d = mod(17*k, 53) / 5;
z = mod(k, 7) / 7 + 0.05;
[lambda0, U0] = sorvenat_eig(d, z, 0.5);
A = diag(d) + 0.5*(z*z');
V = [mod(k, 3) - 1, sin(k), mod(k, 5) / 5];
rho = [2, -0.5, 1];
B = A;
for c = 1:3
  B = B + rho(c)*(V(:, c)*V(:, c)');
end
scale = max(abs(d)) + 0.5*sum(z.^2) + sum(abs(rho).*sum(V.^2, 1));
U0_given = U0 + 0;
[lambda, U] = sorvenat_update(lambda0, U0, V, rho);
expect_true(isequal(size(lambda), [n 1]) && isequal(size(U), [n n]), 'shapes');
expect_true(all(diff(lambda) >= 0), 'lambda not ascending');
[residual, orthogonality] = decomposition_figures(B, lambda, U, scale);
printf('sorvenat_update n = %d, k = 3: residual %.3g n eps, orthogonality %.3g n eps\n', n, ...
       residual, orthogonality);
expect_true(residual <= 10 && orthogonality <= 10, 'residual %g, orthogonality %g', residual, ...
            orthogonality);
expect_true(isequal(U0, U0_given), 'U0 changed');
% One output skips U, and for k > 1 turns the later terms' weights by each
% term's Q instead: within the bound, not bit for bit; for k = 1 the same
% bits.
values = sorvenat_update(lambda0, U0, V, rho);
expect_true(max(abs(values - lambda)) <= 10*n*eps*scale, 'one output off by %g', ...
            max(abs(values - lambda)));
sorvenat_update(lambda0, U0, V, rho);
expect_true(isequal(ans, values), 'nargout = 0: ans is not the one-output lambda');
% One term, a scalar rho for every term, and k = 0 (lambda0 sorted).
[l1, U1] = sorvenat_update(lambda0, U0, V(:, 1), rho(1));
[residual1, orthogonality1] = decomposition_figures(A + rho(1)*(V(:, 1)*V(:, 1)'), l1, U1, scale);
expect_true(residual1 <= 10 && orthogonality1 <= 10, 'one term: %g, %g', residual1, orthogonality1);
expect_true(isequal(sorvenat_update(lambda0, U0, V(:, 1), rho(1)), l1), 'one term, one output');
expect_true(isequal(sorvenat_update(lambda0, U0, V, 2), ...
                    sorvenat_update(lambda0, U0, V, [2 2 2])), 'scalar rho');
shuffled = lambda0([2 1 3:end]);
expect_true(isequal(sorvenat_update(shuffled, U0(:, [2 1 3:end]), zeros(n, 0), []), ...
                    sort(lambda0)), 'k = 0');
bad = {
  'sorvenat:notEnoughInputs',   @() sorvenat_update(lambda0, U0, V)
  'sorvenat:tooManyInputs',     @() sorvenat_update(lambda0, U0, V, rho, 1)
  'sorvenat:tooManyOutputs',    @() call_with_outputs(@sorvenat_update, {lambda0, U0, V, rho}, 3)
  'sorvenat:notRealFullDouble', @() sorvenat_update(lambda0, single(U0), V, rho)
  'sorvenat:tooManyDimensions', @() sorvenat_update(lambda0, U0, ones(n, 2, 2), 1)
  'sorvenat:lambda0NotVector',  @() sorvenat_update([lambda0, lambda0], U0, V, rho)
  'sorvenat:sizeMismatch',      @() sorvenat_update(lambda0, U0(:, 1:end-1), V, rho)
  'sorvenat:sizeMismatch',      @() sorvenat_update(lambda0, U0, V(1:end-1, :), rho)
  'sorvenat:rhoEmpty',          @() sorvenat_update(lambda0, U0, V, [])
  'sorvenat:rhoSizeMismatch',   @() sorvenat_update(lambda0, U0, V, [1 2])
  'sorvenat:notFinite',         @() sorvenat_update(lambda0, U0, V, [1 NaN 1])
  'sorvenat:notOrthonormal',    @() sorvenat_update(lambda0, 2*U0, V, rho)
};
for j = 1:rows(bad)
  expect_error(name, bad{j, 1}, bad{j, 2});
end
end
