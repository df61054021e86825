function check_sorvenat()
% sorvenat in Octave: values and vectors against products, every number of
% outputs (ans at nargout = 0), shapes, inputs unchanged, every error.
name = 'sorvenat';
n = 300;
d = cumsum(0.5 + mod((1:n)', 7) / 7);          % strictly ascending
z = 0.1 + mod((1:n)', 5) / 10;
rho = 0.75;
d_given = d + 0;
z_given = z + 0;
[lambda, Q] = sorvenat(d, z, rho);
expect_true(isequal(size(lambda), [n 1]) && isequal(size(Q), [n n]), 'shapes');
expect_true(all(diff(lambda) > 0), 'lambda not ascending');
expect_true(all(lambda(1:n-1) > d(1:n-1) & lambda(1:n-1) < d(2:n)) && lambda(n) > d(n), ...
            'lambda(i) not between d(i) and d(i+1)');
A = diag(d) + rho*(z*z');
Qn = Q ./ sqrt(sum(Q.^2, 1));                  % columns unscaled for n >= 3
[residual, orthogonality] = decomposition_figures(A, lambda, Qn, max(abs(d)) + rho*sum(z.^2));
printf('sorvenat n = %d: residual %.3g n eps, orthogonality %.3g n eps\n', n, residual, ...
       orthogonality);
expect_true(residual <= 10 && orthogonality <= 10, 'residual %g, orthogonality %g', residual, ...
            orthogonality);
expect_true(isequal(d, d_given) && isequal(z, z_given), 'inputs changed');
% One output and none: the same lambda bits; nargout = 0 puts it in ans.
expect_true(isequal(sorvenat(d, z, rho), lambda), 'one output differs from two');
sorvenat(d, z, rho);
expect_true(isequal(ans, lambda), 'nargout = 0: ans is not lambda');
% Rows, a z longer than d, the smallest orders.
expect_true(isequal(sorvenat(d', [z; 7]', rho), lambda), 'row inputs or longer z');
expect_true(isequal(size(sorvenat([], [], 1)), [0 1]), 'empty d');
[l1, q1] = sorvenat(2, 3, 0.5);
expect_true(abs(l1 - 6.5) <= 4*eps*6.5 && q1 == 1, 'order 1');
% The errors, each by its identifier.
good = {d, z, rho};
bad = {
  'sorvenat:notEnoughInputs',   @() sorvenat(d, z)
  'sorvenat:tooManyInputs',     @() sorvenat(d, z, rho, 1)
  'sorvenat:tooManyOutputs',    @() call_with_outputs(@sorvenat, good, 3)
  'sorvenat:notRealFullDouble', @() sorvenat(single(d), z, rho)
  'sorvenat:notRealFullDouble', @() sorvenat(d, z + 1i, rho)
  'sorvenat:notRealFullDouble', @() sorvenat(sparse(d), z, rho)
  'sorvenat:notRealFullDouble', @() sorvenat(d, int32(z), rho)
  'sorvenat:dNotVector',        @() sorvenat([1 2; 3 4], z, rho)
  'sorvenat:zTooShort',         @() sorvenat(d, z(1:end-1), rho)
  'sorvenat:rhoEmpty',          @() sorvenat(d, z, [])
  'sorvenat:notFinite',         @() sorvenat(d, [z(1); NaN; z(3:end)], rho)
  'sorvenat:notFinite',         @() sorvenat(d, z, Inf)
  'sorvenat:dNotAscending',     @() sorvenat(flipud(d), z, rho)
  'sorvenat:rhoNotPositive',    @() sorvenat(d, z, -1)
  'sorvenat:zeroWeight',        @() sorvenat(d, [z(1:4); 0; z(6:end)], rho)
  'sorvenat:rankOneOverflow',   @() sorvenat(d, z*1e200, rho)
  'sorvenat:orderTooLarge',     @() call_with_outputs(@sorvenat, {(1:46341)', ones(46341, 1), 1}, 2)
};
for k = 1:rows(bad)
  expect_error(name, bad{k, 1}, bad{k, 2});
end
expect_error(name, 'sorvenat:notFinite', @() sorvenat(d, [z(1); NaN; z(3:end)], rho), ...
             'z(2) is NaN; expected finite values');
end
