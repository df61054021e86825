function expect_error(name, identifier, call, fragment)
% call() must raise identifier, with a message that names the function
% once, at its start, as Octave puts it there ("name: ..."), and holds
% fragment when given.
try
  call();
catch err
  expect_true(strcmp(err.identifier, identifier), '%s: raised %s (%s); expected %s', ...
              name, err.identifier, err.message, identifier);
  prefix = [name ': '];
  expect_true(strncmp(err.message, prefix, numel(prefix)), ...
              '%s: message "%s" does not begin with "%s"', name, err.message, prefix);
  rest = err.message(numel(prefix) + 1:end);
  expect_true(isempty(regexp(rest, ['\<' name '\>'], 'once')), ...
              '%s: message "%s" names the function twice', name, err.message);
  expect_true(~isempty(rest) && any(rest == ';' | rest == '.'), ...
              '%s: message "%s" says nothing after the name', name, err.message);
  if nargin >= 4
    expect_true(~isempty(strfind(rest, fragment)), '%s: message "%s" lacks "%s"', ...
                name, err.message, fragment);
  end
  return;
end
error('check:failed', '%s: no error raised; expected %s', name, identifier);
end
