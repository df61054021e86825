function check_sorvenat_build(folder)
% sorvenat_build.m, as a MATLAB user runs it, here run in Octave from a copy
% of the script in folder: it compiles the gateways it lists with the
% host's own compiler driver and links the static library, and the MEX
% files it makes give the build's bits.
if ~exist(folder, 'dir')
  mkdir(folder);
end
copyfile(which('sorvenat_build'), folder);
addpath(folder, '-begin');
sorvenat_build();
functions = {'sorvenat', 'sorvenat_eig', 'sorvenat_arrow', 'sorvenat_update', ...
             'sorvenat_svd_update', 'sorvenat_svd_insert', 'sorvenat_svd_delete'};
for k = 1:numel(functions)
  made = which(functions{k});
  expect_true(strncmp(made, folder, numel(folder)), '%s is %s; expected the one built in %s', ...
              functions{k}, made, folder);
end
d = (1:40)';
z = 1 ./ (1:40)';
[lambda, Q] = sorvenat(d, z, 0.5);
[lambda_eig, Q_eig] = sorvenat_eig(-d, z, 0.5, 'accurate');
[lambda_update, U] = sorvenat_update(lambda_eig, Q_eig, z, 1);
zc = z .* exp(1i*d);
[lambda_arrow, Q_arrow] = sorvenat_arrow(d, zc, 0.5);
[Us, ss, Vs] = sorvenat_svd_insert(eye(40, 3), [3; 2; 1], eye(5, 3), z);
rmpath(folder);
clear mex;
expect_true(~strncmp(which('sorvenat'), folder, numel(folder)), 'the build''s sorvenat not found');
expect_true(isequal(sorvenat(d, z, 0.5), lambda), 'sorvenat: other bits');
[l2, Q2] = sorvenat(d, z, 0.5);
expect_true(isequal(Q2, Q), 'sorvenat: other Q bits');
[l3, Q3] = sorvenat_eig(-d, z, 0.5, 'accurate');
expect_true(isequal(l3, lambda_eig) && isequal(Q3, Q_eig), 'sorvenat_eig: other bits');
[l4, U4] = sorvenat_update(l3, Q3, z, 1);
expect_true(isequal(l4, lambda_update) && isequal(U4, U), 'sorvenat_update: other bits');
[l5, Q5] = sorvenat_arrow(d, zc, 0.5);
expect_true(isequal(l5, lambda_arrow) && isequal(Q5, Q_arrow), 'sorvenat_arrow: other bits');
[U6, s6, V6] = sorvenat_svd_insert(eye(40, 3), [3; 2; 1], eye(5, 3), z);
expect_true(isequal(U6, Us) && isequal(s6, ss) && isequal(V6, Vs), 'sorvenat_svd_insert: other bits');
end
