function check_sorvenat_eig()
% sorvenat_eig in Octave: any real d, z, rho against products, the option
% in any case, pages bit for bit against their single calls, ans, errors.
name = 'sorvenat_eig';
n = 400;
k = (1:n)';
d = mod(37*k, 101) / 10 - 5;                   % unsorted, with repeats
z = mod(k, 9) / 9 - 0.4;                       % zeros among them
z(mod(k, 11) == 0) = 0;
rho = -1.25;
d_given = d + 0;
z_given = z + 0;
A = diag(d) + rho*(z*z');
scale = max(abs(d)) + abs(rho)*sum(z.^2);
for option = {{}, {'accurate'}}
  [lambda, Q] = sorvenat_eig(d, z, rho, option{1}{:});
  expect_true(isequal(size(lambda), [n 1]) && isequal(size(Q), [n n]), 'shapes');
  expect_true(all(diff(lambda) >= 0), 'lambda not ascending');
  [residual, orthogonality] = decomposition_figures(A, lambda, Q, scale);
  label = strjoin([{'sorvenat_eig'}, option{1}], ', ');
  printf('%s n = %d: residual %.3g n eps, orthogonality %.3g n eps\n', label, n, residual, ...
         orthogonality);
  expect_true(residual <= 10 && orthogonality <= 10, 'residual %g, orthogonality %g', ...
              residual, orthogonality);
  expect_true(isequal(sorvenat_eig(d, z, rho, option{1}{:}), lambda), 'one output differs');
  sorvenat_eig(d, z, rho, option{1}{:});
  expect_true(isequal(ans, lambda), 'nargout = 0: ans is not lambda');
end
expect_true(isequal(d, d_given) && isequal(z, z_given), 'inputs changed');
% The option in any case; rows as columns.
[la, Qa] = sorvenat_eig(d, z, rho, 'accurate');
[lb, Qb] = sorvenat_eig(d', z', rho, 'Accurate');
expect_true(isequal(la, lb) && isequal(Qa, Qb), '''Accurate'' or rows differ');
% A tiny eigenvalue keeps its digits with the option: diag([1 2]) + z*z'
% with a root near 0 between poles of both signs.
[lt, Qt] = sorvenat_eig([-1; 1e-20; 1], [1e-3; 1e-3; 1e-3], 1, 'accurate');
expect_true(all(isfinite(lt)) && all(isfinite(Qt(:))), 'accurate: not finite');
% Pages: d and z n-by-p, rho one per column or one for all.
p = 5;
m = 60;
D = reshape(mod(13*(1:m*p)', 29) / 7, m, p);
Z = reshape(mod(5*(1:m*p)', 11) / 11 - 0.5, m, p);
R = [1, -2, 0, 0.5, 3];
[L, QQ] = sorvenat_eig(D, Z, R);
expect_true(isequal(size(L), [m p]) && isequal(size(QQ), [m m p]), 'page shapes');
for c = 1:p
  [lc, qc] = sorvenat_eig(D(:, c), Z(:, c), R(c));
  expect_true(isequal(L(:, c), lc) && isequal(QQ(:, :, c), qc), 'page %d differs', c);
end
L1 = sorvenat_eig(D, Z, 2);
expect_true(isequal(L1(:, 3), sorvenat_eig(D(:, 3), Z(:, 3), 2)), 'scalar rho pages');
% A complex z: the Hermitian diag(d) + rho*z*z', real eigenvalues bit for
% bit those of abs(z), a complex Q, pages as for a real z.
zc = z .* exp(1i*k/5);
zc(mod(k, 7) == 0) = -0.3i;
Ac = diag(d) + rho*(zc*zc');
scale = max(abs(d)) + abs(rho)*sum(abs(zc).^2);
for option = {{}, {'accurate'}}
  [lc, Qc] = sorvenat_eig(d, zc, rho, option{1}{:});
  expect_true(isreal(lc) && iscomplex(Qc) && isequal(size(Qc), [n n]), 'complex z: shapes');
  expect_true(isequal(lc, sorvenat_eig(d, abs(zc), rho, option{1}{:})), ...
              'complex z: eigenvalues not those of abs(z)');
  [residual, orthogonality] = decomposition_figures(Ac, lc, Qc, scale);
  printf('sorvenat_eig complex z%s n = %d: residual %.3g n eps, orthogonality %.3g n eps\n', ...
         strjoin(strcat({', '}, option{1}), ''), n, residual, orthogonality);
  expect_true(residual <= 10 && orthogonality <= 10, 'complex z: residual %g, orthogonality %g', ...
              residual, orthogonality);
end
ZC = Z .* exp(1i*(1:p));
[LC, QC] = sorvenat_eig(D, ZC, R);
for c = 1:p
  [lc, qc] = sorvenat_eig(D(:, c), ZC(:, c), R(c));
  expect_true(isequal(LC(:, c), lc) && isequal(QC(:, :, c), qc), 'complex page %d differs', c);
end
% Empty and order 1.
[le, qe] = sorvenat_eig([], [], 1);
expect_true(isequal(size(le), [0 1]) && isequal(size(qe), [0 0]), 'empty');
expect_true(sorvenat_eig(0, 0, 0) == 0, 'zero problem');
bad = {
  'sorvenat:notEnoughInputs',   @() sorvenat_eig(d, z)
  'sorvenat:tooManyInputs',     @() sorvenat_eig(d, z, rho, 'accurate', 1)
  'sorvenat:badOption',         @() sorvenat_eig(d, z, rho, 'acurate')
  'sorvenat:badOption',         @() sorvenat_eig(d, z, rho, 1)
  'sorvenat:badOption',         @() sorvenat_eig(d, z, rho, ['accurate'; 'accurate'])
  'sorvenat:tooManyOutputs',    @() call_with_outputs(@sorvenat_eig, {d, z, rho}, 3)
  'sorvenat:notRealFullDouble', @() sorvenat_eig(single(d), z, rho)
  'sorvenat:notRealFullDouble', @() sorvenat_eig(d, z, 1i)
  'sorvenat:notRealFullDouble', @() sorvenat_eig(d + 1i, zc, rho)
  'sorvenat:notRealFullDouble', @() sorvenat_eig(d, sparse(zc), rho)
  'sorvenat:notFinite',         @() sorvenat_eig(d, [zc(1:2); complex(1, NaN); zc(4:end)], rho)
  'sorvenat:rankOneOverflow',   @() sorvenat_eig(d, [1e200i; zc(2:end)], rho)
  'sorvenat:notRealFullDouble', @() sorvenat_eig(d, sparse(z), rho)
  'sorvenat:notRealFullDouble', @() sorvenat_eig(d, z, true)
  'sorvenat:tooManyDimensions', @() sorvenat_eig(ones(2, 2, 2), ones(2, 2, 2), 1)
  'sorvenat:sizeMismatch',      @() sorvenat_eig(d, z(1:end-1), rho)
  'sorvenat:sizeMismatch',      @() sorvenat_eig(D, Z(:, 1:end-1), R)
  'sorvenat:rhoEmpty',          @() sorvenat_eig(d, z, [])
  'sorvenat:rhoSizeMismatch',   @() sorvenat_eig(D, Z, [1 2])
  'sorvenat:notFinite',         @() sorvenat_eig([d(1:2); Inf; d(4:end)], z, rho)
  'sorvenat:rankOneOverflow',   @() sorvenat_eig(d, z*1e200, rho)
  'sorvenat:orderTooLarge',     @() call_with_outputs(@sorvenat_eig, {(1:46341)', ones(46341, 1), 1}, 2)
};
for k = 1:rows(bad)
  expect_error(name, bad{k, 1}, bad{k, 2});
end
expect_error(name, 'sorvenat:notFinite', @() sorvenat_eig(d, [z(1); NaN; z(3:end)], rho), ...
             'z(2) is NaN; expected finite values');
expect_error(name, 'sorvenat:badOption', @() sorvenat_eig(d, z, rho, 'exact'), '''exact''');
end
