function check_sorvenat_svd()
% sorvenat_svd_update, _insert and _delete in Octave: each new thin SVD
% against the changed matrix by products and elementwise norms only,
% orthonormal factors, descending values, the rank kept, the inputs
% unchanged, a few errors.
m = 30;
n = 20;
r = 12;
U = orthonormal_columns(m, r, 1);
V = orthonormal_columns(n, r, 2);
s = (r:-1:1)' / 3;
A = U*diag(s)*V';
a = sin(1:m)';
b = cos(1:n)';
x = 1 ./ (1:m)';
y = ((1:n)' - 10) / 7;
U_given = U + 0;
changes = {
  'sorvenat_svd_update, a*b''', @() sorvenat_svd_update(U, s, V, a, b), A + a*b', ...
      max(s) + sqrt(sum(a.^2))*sqrt(sum(b.^2))
  'sorvenat_svd_insert, column', @() sorvenat_svd_insert(U, s, V, x), [A, x], ...
      max(s) + sqrt(sum(x.^2))
  'sorvenat_svd_insert, row 1', @() sorvenat_svd_insert(U, s, V, y, 1, 1), [y'; A], ...
      max(s) + sqrt(sum(y.^2))
  'sorvenat_svd_delete, column 1', @() sorvenat_svd_delete(U, s, V, 1), A(:, 2:end), max(s)
  'sorvenat_svd_delete, row 3', @() sorvenat_svd_delete(U, s, V, 3, 1), A([1:2, 4:end], :), max(s)
};
for c = 1:rows(changes)
  [label, call, A_new, scale] = changes{c, :};
  [U2, s2, V2] = call();
  k = numel(s2);
  expect_true(isequal(size(U2), [rows(A_new) k]) && isequal(size(V2), [columns(A_new) k]), ...
              '%s: shapes', label);
  expect_true(all(s2 >= 0) && all(diff(s2) <= 0), '%s: s not descending and >= 0', label);
  big = max(rows(A_new), columns(A_new));
  fit = max(max(abs(U2*diag(s2)*V2' - A_new))) / scale / (big*eps);
  orthogonality = max(max(max(abs(U2'*U2 - eye(k)))), max(max(abs(V2'*V2 - eye(k))))) / (big*eps);
  printf('%s: fit %.3g, orthogonality %.3g (max(m,n) eps)\n', label, fit, orthogonality);
  expect_true(fit <= 10 && orthogonality <= 10, '%s: fit %g, orthogonality %g', label, fit, ...
              orthogonality);
end
expect_true(isequal(U, U_given), 'U changed');
% The rank kept: the K largest of the full change.
[U5, s5, V5] = sorvenat_svd_update(U, s, V, a, b, 5);
[~, s_all] = sorvenat_svd_update(U, s, V, a, b);
expect_true(numel(s5) == 5 && columns(U5) == 5 && columns(V5) == 5, 'K = 5: shapes');
expect_true(max(abs(s5 - s_all(1:5))) <= 10*m*eps*max(s_all), 'K = 5: not the largest values');
bad = {
  'sorvenat_svd_update', 'sorvenat:notEnoughInputs',  @() sorvenat_svd_update(U, s, V, a)
  'sorvenat_svd_update', 'sorvenat:sizeMismatch',     @() sorvenat_svd_update(U, s, V, a(1:end-1), b)
  'sorvenat_svd_update', 'sorvenat:notRealFullDouble', @() sorvenat_svd_update(U, s, V, a + 1i, b)
  'sorvenat_svd_update', 'sorvenat:rankOutOfRange',   @() sorvenat_svd_update(U, s, V, a, b, 0)
  'sorvenat_svd_insert', 'sorvenat:notFinite',        @() sorvenat_svd_insert(U, s, V, [NaN; x(2:end)])
  'sorvenat_svd_insert', 'sorvenat:indexOutOfRange',  @() sorvenat_svd_insert(U, s, V, x, 2, n + 2)
  'sorvenat_svd_delete', 'sorvenat:negativeSingularValue', @() sorvenat_svd_delete(U, -s, V, 1)
  'sorvenat_svd_delete', 'sorvenat:notOrthonormal',   @() sorvenat_svd_delete(2*U, s, V, 1)
};
for c = 1:rows(bad)
  try
    bad{c, 3}();
    error('check:failed', '%s: no error raised; expected %s', bad{c, 1}, bad{c, 2});
  catch err
    expect_true(strcmp(err.identifier, bad{c, 2}), '%s: raised %s (%s); expected %s', ...
                bad{c, 1}, err.identifier, err.message, bad{c, 2});
  end
end
end

% The first `columns` columns of the Householder reflector I - 2*v*v'/(v'*v)
% for a v of `rows` values: orthonormal by construction, no factorisation.
function Q = orthonormal_columns(rows, columns, seed)
v = cos((1:rows)' * seed + seed);
H = eye(rows) - 2*(v*v')/(v'*v);
Q = H(:, 1:columns);
end
