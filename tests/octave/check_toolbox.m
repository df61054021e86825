function check_toolbox()
% The toolbox as a user meets it: help NAME prints the whole text (the
% errors and the example past the blank-free block), states the order of
% the outputs at the top, and its example runs; clear mex unloads the
% modules and the next call loads them again with the same results;
% Contents.m lists every function. The SVD functions' help states its
% errors and that the function is a MEX file (their examples need an SVD).
functions = {'sorvenat', 'sorvenat_eig', 'sorvenat_arrow', 'sorvenat_update'};
svd_functions = {'sorvenat_svd_update', 'sorvenat_svd_insert', 'sorvenat_svd_delete'};
for k = 1:numel(svd_functions)
  name = svd_functions{k};
  expect_true(exist(name) == 3, '%s is not a MEX file on the path', name);
  text = evalc(['help ' name]);
  expect_true(~isempty(strfind(text, 'Errors (identifier: cause):')) && ...
              ~isempty(strfind(text, 'is a MEX function')), 'help %s is cut short', name);
end
for k = 1:numel(functions)
  name = functions{k};
  expect_true(exist(name) == 3, '%s is not a MEX file on the path', name);
  text = evalc(['help ' name]);
  expect_true(~isempty(strfind(text, 'Errors (identifier: cause):')), ...
              'help %s lacks its errors', name);
  expect_true(~isempty(strfind(text, 'is a MEX function')), 'help %s is cut short', name);
  top = strsplit(text, "\n");
  top = strjoin(top(1:min(end, 8)), "\n");
  expect_true(~isempty(regexp(top, 'Outputs in the order \[LAMBDA, [QU]\]', 'once')), ...
              'help %s does not state the output order at the top', name);
  run_example(name, text);
end
% clear mex, then the same call again.
d = (1:50)';
z = ones(50, 1) / 7;
[l0, q0] = sorvenat_eig(d, z, 1);
clear mex;
[l1, q1] = sorvenat_eig(d, z, 1);
expect_true(isequal(l0, l1) && isequal(q0, q1), 'results differ after clear mex');
for round = 1:20
  clear mex;
  expect_true(isequal(sorvenat(d, z, 1), sorvenat(d, z, 1)), 'sorvenat after clear mex');
end
contents = fileread(fullfile(fileparts(which('sorvenat_eig')), 'Contents.m'));
listed = [functions, svd_functions];
for k = 1:numel(listed)
  expect_true(~isempty(regexp(contents, ['\<' listed{k} '\>'], 'once')), ...
              'Contents.m lacks %s', listed{k});
end
end

% The lines after "Example:" in the help text, run; each "% about eps"
% figure must be below 100*eps.
function run_example(name, text)
lines = strsplit(text, "\n");
first = find(~cellfun(@isempty, regexp(lines, '^\s*Example:')), 1);
expect_true(~isempty(first), 'help %s has no example', name);
code = {};
% The example's lines are indented deeper than the text after it.
for k = first + 1:numel(lines)
  if isempty(regexp(lines{k}, '^     \S', 'once'))
    break;
  end
  code{end + 1} = strtrim(lines{k});
end
figures = regexp(code, '^(.*?)\s*%\s*about eps$', 'tokens', 'once');
for k = 1:numel(code)
  if isempty(figures{k})
    eval([code{k} ';']);
  else
    value = eval(figures{k}{1});
    expect_true(value < 100*eps, 'help %s example: %s is %g', name, figures{k}{1}, value);
  end
end
end
