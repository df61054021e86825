function expect_true(condition, varargin)
% Raises an error with the message sprintf(varargin{:}) unless condition.
if ~condition
  error('check:failed', varargin{:});
end
end
