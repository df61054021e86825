function check_sorvenat_arrow()
% sorvenat_arrow in Octave: the arrowhead [diag(d) z; z' alpha] with a real
% and a complex z against products, the complex eigenvalues bit for bit
% those of abs(z), the option, pages against their single calls, order 1,
% ans, errors.
name = 'sorvenat_arrow';
n = 300;
k = (1:n)';
d = mod(37*k, 101) / 10 - 5;                   % unsorted, with repeats
z = mod(k, 9) / 9 - 0.4;                       % zeros among them
z(mod(k, 11) == 0) = 0;
zc = z .* exp(1i*k/7);                         % complex, the same moduli
zc(mod(k, 13) == 0) = 0.25i;                   % purely imaginary entries
alpha = 0.75;
d_given = d + 0;
zc_given = zc + 0;
for zk = {z, zc}
  w = zk{1};
  A = [diag(d) w; w' alpha];
  scale = max(max(abs(d)), abs(alpha)) + sqrt(sum(abs(w).^2));
  for option = {{}, {'accurate'}}
    [lambda, Q] = sorvenat_arrow(d, w, alpha, option{1}{:});
    expect_true(isequal(size(lambda), [n+1 1]) && isequal(size(Q), [n+1 n+1]), 'shapes');
    expect_true(isreal(lambda) && all(diff(lambda) >= 0), 'lambda not real and ascending');
    expect_true(iscomplex(Q) == iscomplex(w), 'Q complex for a complex z only');
    [residual, orthogonality] = decomposition_figures(A, lambda, Q, scale);
    label = strjoin([{name}, option{1}, {ifelse_text(iscomplex(w), 'complex z', 'real z')}], ', ');
    printf('%s n = %d: residual %.3g n eps, orthogonality %.3g n eps\n', label, n + 1, ...
           residual, orthogonality);
    expect_true(residual <= 10 && orthogonality <= 10, '%s: residual %g, orthogonality %g', ...
                label, residual, orthogonality);
    expect_true(isequal(sorvenat_arrow(d, w, alpha, option{1}{:}), lambda), 'one output differs');
    % The Hermitian problem's eigenvalues are those of abs(z), bit for bit.
    expect_true(isequal(sorvenat_arrow(d, abs(w), alpha, option{1}{:}), lambda), ...
                '%s: eigenvalues not those of abs(z)', label);
    sorvenat_arrow(d, w, alpha, option{1}{:});
    expect_true(isequal(ans, lambda), 'nargout = 0: ans is not lambda');
  end
end
expect_true(isequal(d, d_given) && isequal(zc, zc_given), 'inputs changed');
[la, Qa] = sorvenat_arrow(d, zc, alpha, 'accurate');
[lb, Qb] = sorvenat_arrow(d', zc.', alpha, 'ACCURATE');
expect_true(isequal(la, lb) && isequal(Qa, Qb), '''ACCURATE'' or rows differ');
% Pages, real and complex: d and z n-by-p, alpha one per column or one.
p = 4;
m = 40;
D = reshape(mod(13*(1:m*p)', 29) / 7, m, p);
Z = reshape(mod(5*(1:m*p)', 11) / 11 - 0.5, m, p);
Z(:, 2) = Z(:, 2) * (1 - 2i);
R = [1, -2, 0, 0.5];
[L, QQ] = sorvenat_arrow(D, Z, R);
expect_true(isequal(size(L), [m+1 p]) && isequal(size(QQ), [m+1 m+1 p]), 'page shapes');
for c = 1:p
  % A page of a complex Z is a complex problem, its zero imaginary parts
  % too (Octave would make the column alone real).
  [lc, qc] = sorvenat_arrow(D(:, c), complex(real(Z(:, c)), imag(Z(:, c))), R(c));
  expect_true(isequal(L(:, c), lc) && isequal(QQ(:, :, c), qc), 'page %d differs', c);
end
% Order 1: an empty d is [alpha].
[le, qe] = sorvenat_arrow([], [], -2);
expect_true(le == -2 && qe == 1, 'empty d');
bad = {
  'sorvenat:notEnoughInputs',   @() sorvenat_arrow(d, z)
  'sorvenat:tooManyInputs',     @() sorvenat_arrow(d, z, alpha, 'accurate', 1)
  'sorvenat:badOption',         @() sorvenat_arrow(d, z, alpha, 'acurate')
  'sorvenat:tooManyOutputs',    @() call_with_outputs(@sorvenat_arrow, {d, z, alpha}, 3)
  'sorvenat:notRealFullDouble', @() sorvenat_arrow(single(d), z, alpha)
  'sorvenat:notRealFullDouble', @() sorvenat_arrow(d + 1i, z, alpha)
  'sorvenat:notRealFullDouble', @() sorvenat_arrow(d, zc, 1i)
  'sorvenat:notRealFullDouble', @() sorvenat_arrow(d, sparse(zc), alpha)
  'sorvenat:tooManyDimensions', @() sorvenat_arrow(ones(2, 2, 2), ones(2, 2, 2), 1)
  'sorvenat:sizeMismatch',      @() sorvenat_arrow(d, zc(1:end-1), alpha)
  'sorvenat:alphaEmpty',        @() sorvenat_arrow(d, z, [])
  'sorvenat:alphaSizeMismatch', @() sorvenat_arrow(D, Z, [1 2])
  'sorvenat:notFinite',         @() sorvenat_arrow(d, [zc(1); complex(0, Inf); zc(3:end)], alpha)
  'sorvenat:outOfRange',        @() sorvenat_arrow(d, [1.5e308 + 1.5e308i; zc(2:end)], alpha)
  'sorvenat:orderTooLarge',     @() call_with_outputs(@sorvenat_arrow, {(1:46340)', ones(46340, 1), 1}, 2)
};
for c = 1:rows(bad)
  expect_error(name, bad{c, 1}, bad{c, 2});
end
expect_error(name, 'sorvenat:notFinite', @() sorvenat_arrow(d, z, NaN), ...
             'alpha(1) is NaN; expected finite values in d(1..n), z(1..n) and alpha');
end

function text = ifelse_text(condition, yes, no)
if condition
  text = yes;
else
  text = no;
end
end
